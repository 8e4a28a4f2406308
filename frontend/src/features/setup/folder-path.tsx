// A folder's path shown on a line of its own under the sentence that points to it: read left to
// right in any script, whole (broken only where a path is longer than the line), selectable so
// that it can be copied as one, in the monospace face of things to be typed or found as written.

export function FolderPath({ path, className = "" }: { path: string; className?: string }) {
  return (
    <p
      dir="ltr"
      data-testid="folder-path"
      className={`w-full select-text text-start font-mono text-xs [overflow-wrap:anywhere] ${className}`}
    >
      {path}
    </p>
  );
}
