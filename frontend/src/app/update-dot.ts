// Whether the sidebar's Updates entry carries the blue dot of an available update. The update
// provider answers this; until it is mounted no update is known.

export function useUpdateDot(): boolean {
  return false;
}
