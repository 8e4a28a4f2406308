// One walk over a list of events that visits the first event of each id: the set of seen ids is
// open addressing with linear probing over one typed array of (hash, position in the list) pairs,
// keyed by the 32-bit FNV-1a hash of the id's code units. Sized for the whole list up front (at
// most half full), it never rehashes and keeps no copy of the ids, unlike the built-in Set filled
// one id at a time; its memory is lent to the next walk, so repeated walks allocate nothing.

const FNV_OFFSET = 0x811c9dc5 | 0;
const FNV_PRIME = 0x01000193;

function hashOf(id: string): number {
  let hash = FNV_OFFSET;
  for (let i = 0; i < id.length; i += 1) hash = Math.imul(hash ^ id.charCodeAt(i), FNV_PRIME);
  return hash;
}

/** The table kept between walks; null while a walk holds it (a walk inside a visit takes its own). */
let spare: Int32Array | null = new Int32Array(0);

function borrowTable(size: number): Int32Array {
  const kept = spare;
  spare = null;
  if (kept === null || kept.length < size) return new Int32Array(size);
  const table = kept.length === size ? kept : kept.subarray(0, size);
  table.fill(0);
  return table;
}

/** Calls `visit` for each event whose id is a non-empty text not seen earlier in the list, in order. */
export function forEachFirstId<E extends { readonly id?: unknown }>(events: readonly E[], visit: (event: E) => void): void {
  let count = 16;
  while (count < events.length * 2) count *= 2;
  // Slot i is entries 2i (the id's hash) and 2i + 1 (its event's position + 1; 0 while empty).
  const slots = borrowTable(count * 2);
  const mask = count - 1;
  try {
    for (let position = 0; position < events.length; position += 1) {
      const event = events[position]!;
      const id = event.id;
      if (typeof id !== "string" || id === "") continue;
      const hash = hashOf(id);
      let slot = hash & mask;
      let seen = false;
      for (let at = slots[2 * slot + 1]!; at !== 0; at = slots[2 * slot + 1]!) {
        if (slots[2 * slot] === hash && events[at - 1]!.id === id) {
          seen = true;
          break;
        }
        slot = (slot + 1) & mask;
      }
      if (seen) continue;
      slots[2 * slot] = hash;
      slots[2 * slot + 1] = position + 1;
      visit(event);
    }
  } finally {
    const whole = slots.buffer.byteLength === slots.byteLength ? slots : new Int32Array(slots.buffer);
    if (spare === null || spare.length < whole.length) spare = whole;
  }
}
