// Whether a scrolled region shows its last line, with one pixel of tolerance at both ends.

const TOLERANCE_PX = 1;

export function isScrolledToEnd(offset: number, scrollHeight: number, visibleHeight: number): boolean {
  if (!Number.isFinite(offset) || !Number.isFinite(scrollHeight) || !Number.isFinite(visibleHeight)) return false;
  if (offset < 0 || visibleHeight <= 0 || scrollHeight < visibleHeight) return false;
  return offset <= scrollHeight - visibleHeight + TOLERANCE_PX && offset + visibleHeight >= scrollHeight - TOLERANCE_PX;
}
