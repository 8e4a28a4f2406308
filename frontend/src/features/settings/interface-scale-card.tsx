// The interface-scale card: the percentage last applied, a 75–125 % slider in steps of 5 and a
// reset to 100 %. The native side zooms the window; only the newest request's answer is shown, and
// once the native side refuses a value the card stays disabled until the page is opened again.

import { useId, useRef, useState } from "react";
import { isDesktopShell } from "../../native-bridge/desktop";
import { useLocale } from "../../i18n";
import {
  INTERFACE_SCALE_DEFAULT,
  INTERFACE_SCALE_MAX,
  INTERFACE_SCALE_MIN,
  INTERFACE_SCALE_STEP,
  getInterfaceScale,
  setInterfaceScale,
} from "../../native-bridge/interface-scale";
import { interfaceScaleText } from "./settings-texts";

export const INTERFACE_SCALE_SLIDER_ID = "velmorant-interface-scale";

export function InterfaceScaleCard() {
  const { locale } = useLocale();
  const text = interfaceScaleText(locale);
  const labelId = useId();
  const descriptionId = useId();
  const [value, setValue] = useState(getInterfaceScale);
  const [saved, setSaved] = useState<boolean | null>(null);
  const [refused, setRefused] = useState(false);
  const request = useRef(0);
  const unavailable = !isDesktopShell() || refused;

  function change(next: number) {
    const number = ++request.current;
    setValue(next);
    setRefused(false);
    void setInterfaceScale(next).then((result) => {
      if (number !== request.current) return;
      setValue(result.value);
      setSaved(result.saved);
      setRefused(!result.applied);
    });
  }

  const status = unavailable ? text.unavailable : saved === false ? text.notSaved : text.saved;
  return (
    <section className="qor-interface-scale flex flex-col gap-2 border border-border p-4" aria-labelledby={labelId}>
      <div className="flex items-start justify-between gap-4">
        <div>
          <h3 id={labelId} className="font-semibold">
            {text.label}
          </h3>
          <p id={descriptionId} className="text-sm text-muted-foreground">
            {text.description}
          </p>
        </div>
        <output className="qor-scale-value" htmlFor={INTERFACE_SCALE_SLIDER_ID} dir="ltr">
          {value}%
        </output>
      </div>
      <input
        id={INTERFACE_SCALE_SLIDER_ID}
        className="qor-scale-slider"
        type="range"
        dir="ltr"
        min={INTERFACE_SCALE_MIN}
        max={INTERFACE_SCALE_MAX}
        step={INTERFACE_SCALE_STEP}
        value={value}
        aria-labelledby={labelId}
        aria-describedby={descriptionId}
        aria-valuetext={`${value}%`}
        disabled={unavailable}
        onChange={(event) => change(Number(event.target.value))}
      />
      <div className="flex justify-between text-xs text-muted-foreground" dir="ltr" aria-hidden="true">
        <span>75%</span>
        <span>100%</span>
        <span>125%</span>
      </div>
      <div className="flex items-center justify-between gap-4">
        <p role={saved === false && !unavailable ? "alert" : "status"} className={saved === false && !unavailable ? "text-sm text-destructive" : "text-sm text-muted-foreground"}>
          {status}
        </p>
        <button type="button" className="qor-scale-reset" disabled={unavailable} onClick={() => change(INTERFACE_SCALE_DEFAULT)}>
          {text.reset}
        </button>
      </div>
    </section>
  );
}
