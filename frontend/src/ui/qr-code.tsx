// A QR image drawn as our own SVG: a quiet zone of four modules around the symbol and one 1 × 1
// square per dark module. An empty value draws nothing; a value the code cannot hold shows the
// given error text in a muted box.

import { useMemo, type ComponentProps, type ReactElement } from "react";
import { encodeQrMatrix, type QrMatrix } from "./qr-matrix";

export const QR_QUIET_ZONE = 4;
export const QR_DEFAULT_SIZE = 256;

function matrixOf(value: string): QrMatrix | null {
  try {
    return encodeQrMatrix(value);
  } catch {
    return null;
  }
}

export function QrCode({
  value,
  size = QR_DEFAULT_SIZE,
  label,
  errorText,
  className,
  style,
  ...props
}: Omit<ComponentProps<"svg">, "children" | "viewBox" | "role"> & {
  value: string;
  size?: number;
  /** Accessible name of the image. */
  label: string;
  /** Shown when the value cannot be encoded. */
  errorText: string;
}) {
  const matrix = useMemo(() => (value === "" ? null : matrixOf(value)), [value]);
  if (value === "") return null;
  if (matrix === null) {
    return (
      <div
        data-slot="qr-error"
        className={["flex items-center justify-center rounded bg-muted text-sm text-muted-foreground", className]
          .filter(Boolean)
          .join(" ")}
        style={{ width: size, height: size, maxWidth: "100%", ...style }}
      >
        {errorText}
      </div>
    );
  }
  const extent = matrix.size + 2 * QR_QUIET_ZONE;
  const squares: ReactElement[] = [];
  matrix.modules.forEach((row, y) =>
    row.forEach((dark, x) => {
      if (dark) squares.push(<rect key={`${x},${y}`} x={x} y={y} width={1} height={1} fill="#000" />);
    }),
  );
  return (
    <svg
      data-slot="qr-code"
      role="img"
      aria-label={label}
      viewBox={`${-QR_QUIET_ZONE} ${-QR_QUIET_ZONE} ${extent} ${extent}`}
      width={size}
      height={size}
      shapeRendering="crispEdges"
      className={className}
      style={{ background: "#fff", borderRadius: 4, maxWidth: "100%", height: "auto", ...style }}
      {...props}
    >
      {squares}
    </svg>
  );
}
