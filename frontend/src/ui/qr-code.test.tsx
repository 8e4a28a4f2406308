import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { QrCode } from "./qr-code";
import { encodeQrMatrix } from "./qr-matrix";

/** The error-correction level written in the symbol's first copy of its format information. */
function levelOf(modules: boolean[][]): string {
  // Format bits 14 and 13 (after the mask 0x5412) hold the level: L 01, M 00, Q 11, H 10.
  const bit14 = (modules[8]![0] ? 1 : 0) ^ 1;
  const bit13 = modules[8]![1] ? 1 : 0;
  return ["M", "L", "H", "Q"][(bit14 << 1) | bit13]!;
}

const bytes = (count: number): string => "a".repeat(count);

describe("QR matrix", () => {
  // Byte-mode capacities: version 1 holds 17/14/11/7 bytes at L/M/Q/H, version 2 32/26/20/14.
  it.each([
    [bytes(7), 1, "H"],
    [bytes(8), 1, "Q"],
    [bytes(11), 1, "Q"],
    [bytes(12), 1, "M"],
    [bytes(14), 1, "M"],
    [bytes(15), 2, "Q"],
    [bytes(27), 3, "Q"],
    ["€€€€€", 2, "Q"], // five three-byte characters: 15 bytes, not 5 characters
    ["12345678901234567890", 2, "Q"], // digits stay bytes: 20 digits would fit version 1 H in numeric mode
  ])("%j takes version %i at level %s", (value, version, level) => {
    const matrix = encodeQrMatrix(value);
    expect(matrix.version).toBe(version);
    expect(matrix.size).toBe(17 + 4 * version);
    expect(matrix.modules).toHaveLength(matrix.size);
    expect(levelOf(matrix.modules)).toBe(level);
  });

  it("draws the finder pattern at the very first module (no border of its own)", () => {
    const { modules } = encodeQrMatrix("bitcoin:bcrt1qexample");
    expect(modules[0]!.slice(0, 7)).toEqual([true, true, true, true, true, true, true]);
    expect(modules[1]!.slice(0, 7)).toEqual([true, false, false, false, false, false, true]);
  });
});

describe("QrCode", () => {
  const render = (value: string, size?: number) =>
    renderToStaticMarkup(<QrCode value={value} size={size} label="QR code" errorText="QR Error" />);

  it("draws one 1 × 1 square per dark module inside a quiet zone of four", () => {
    const value = "otpauth://totp/Velmorant:customer?secret=JBSWY3DPEHPK3PXP";
    const { size, modules } = encodeQrMatrix(value);
    const svg = render(value, 200);
    expect(svg).toContain(`viewBox="-4 -4 ${size + 8} ${size + 8}"`);
    expect(svg).toContain('width="200"');
    expect(svg).toContain('height="200"');
    expect(svg).toContain('role="img"');
    expect(svg).toContain('aria-label="QR code"');
    expect(svg).toContain('shape-rendering="crispEdges"');
    const squares = [...svg.matchAll(/<rect x="(\d+)" y="(\d+)" width="1" height="1" fill="#000"><\/rect>/g)];
    const dark = modules.flatMap((row, y) => row.flatMap((on, x) => (on ? [`${x},${y}`] : [])));
    expect(squares.map((m) => `${m[1]},${m[2]}`)).toEqual(dark);
    expect(svg.match(/<rect/g)).toHaveLength(dark.length);
  });

  it("is 256 wide by default", () => {
    expect(render("x")).toContain('width="256"');
  });

  it("draws nothing for an empty value", () => {
    expect(render("")).toBe("");
  });

  it("shows the error text when the value does not fit", () => {
    const svg = render("x".repeat(3000));
    expect(svg).toContain("QR Error");
    expect(svg).not.toContain("<svg");
  });
});
