// The one module that configures the QR-code generator. The value goes in as its UTF-8 bytes in a
// plain number array, so the generator always writes one byte-mode segment (a string would let it
// choose numeric or alphanumeric mode; a typed array it refuses). Its border is switched off: the
// drawing adds the quiet zone itself. The smallest version that fits level M is chosen, the level
// is raised to Q or H while the data still fits that version, and the mask is chosen automatically.

import { encode } from "uqr";

export interface QrMatrix {
  version: number;
  /** Modules per side. */
  size: number;
  /** Rows of modules, `true` for a dark module. */
  modules: boolean[][];
}

export function encodeQrMatrix(value: string): QrMatrix {
  const bytes = Array.from(new TextEncoder().encode(value));
  const result = encode(bytes, { ecc: "M", boostEcc: true, border: 0 });
  return { version: result.version, size: result.size, modules: result.data };
}
