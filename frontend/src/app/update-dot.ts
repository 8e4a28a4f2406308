// Whether the sidebar's Updates entry carries the blue dot of an available update: the update
// provider's answer (no update is known outside it).

import { useUpdateOffered } from "../features/updates/update-provider";

export function useUpdateDot(): boolean {
  return useUpdateOffered();
}
