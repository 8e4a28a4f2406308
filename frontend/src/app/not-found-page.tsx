// The fallback route inside the layout: a card on a light grey page (fixed English texts).

import { AlertCircle } from "lucide-react";

export function NotFoundPage() {
  return (
    <section data-screen="not-found" aria-labelledby="not-found-title" className="flex min-h-[60vh] w-full items-center justify-center rounded-xl bg-gray-50 p-6">
      <div className="w-full max-w-md rounded-lg border border-gray-200 bg-white p-6 text-gray-900 shadow-sm">
        <div className="mb-4 flex items-center gap-2">
          <AlertCircle aria-hidden="true" className="size-8 shrink-0 text-red-600" />
          <h1 id="not-found-title" className="text-2xl font-bold text-gray-900">
            404 Page Not Found
          </h1>
        </div>
        <p className="text-sm text-gray-700">This page does not exist.</p>
      </div>
    </section>
  );
}
