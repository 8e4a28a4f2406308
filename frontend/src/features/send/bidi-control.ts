// Bidirectional control characters can make an address read differently from what is sent.

const BIDI_CONTROL = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069\u206A-\u206F]/u;

export const BIDI_CONTROL_TEXT = "Destination contains unsupported bidirectional control characters.";

export function hasBidiControl(text: string): boolean {
  return BIDI_CONTROL.test(text);
}
