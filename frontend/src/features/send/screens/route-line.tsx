// A route drawn for the reader: each side isolated (a Latin name beside an Arabic or Persian one
// must not reorder the line) and joined by the locale's arrow, in the locale's direction.

import { Fragment } from "react";
import { textDirection, type Locale } from "../../../i18n";
import { matchLocale } from "../../../i18n/chunked-table";
import { routeArrow, type RouteSides } from "./receipt-texts";

export function RouteLine({ sides, locale, testId }: { sides: RouteSides; locale: string; testId?: string }) {
  return (
    <span dir={textDirection(matchLocale(locale) as Locale)} data-testid={testId}>
      {sides.sources.map((source, index) => (
        <Fragment key={index}>
          {index > 0 && " + "}
          <bdi>{source}</bdi>
        </Fragment>
      ))}
      {` ${routeArrow(locale)} `}
      <bdi>{sides.target}</bdi>
    </span>
  );
}
