// A text input that shows each keystroke at once and hands its text to the form only when the
// typing pauses (or the field is left, or Enter is pressed in it). Between keys nothing but the
// field itself is drawn again: a form that re-checks itself on every change (the send form with
// its address check, funds check, fiat value and contact matches) does that work once per pause
// instead of once per key. The field's form being submitted hands the text over first, so a
// submission never reads what was typed before. A value the form sets itself (a picked contact, a
// maximum, a fresh form) replaces what the field shows and drops text still waiting to be handed.

import { useEffect, useRef, useState, type ComponentProps } from "react";
import { Input } from "./input";

/** How long the typing must pause before the form hears the text. */
export const SETTLE_MS = 250;

export interface SettlingInputProps extends Omit<ComponentProps<"input">, "value" | "defaultValue" | "onChange" | "ref"> {
  /** The form's value. */
  value: string;
  /** What the field takes of the text typed; undefined refuses the keystroke (the field keeps its text). */
  takeTyped?: (typed: string) => string | undefined;
  /** A keystroke the field refused. */
  onRefused?: () => void;
  /** Each text the field took from a keystroke, before the form hears of it (must not draw anything). */
  onTyped?: (typed: string) => void;
  /** The text the field holds, handed to the form once the typing pauses. */
  onValueChange: (value: string) => void;
  /** The pause in milliseconds; SETTLE_MS unless given. */
  settleMs?: number;
}

export function SettlingInput({
  value,
  takeTyped,
  onRefused,
  onTyped,
  onValueChange,
  settleMs = SETTLE_MS,
  onBlur,
  onKeyDown,
  ...props
}: SettlingInputProps) {
  const field = useRef<HTMLInputElement>(null);
  const [shown, setShown] = useState(value);
  const [seen, setSeen] = useState(value);
  /** The text last handed to the form until it arrives back as the value (no change from outside). */
  const handed = useRef<string | undefined>(undefined);
  if (value !== seen) {
    setSeen(value);
    if (value !== handed.current) setShown(value);
  }
  useEffect(() => {
    if (value === handed.current) handed.current = undefined;
  }, [value]);
  const latest = useRef({ shown, value, onValueChange });
  latest.current = { shown, value, onValueChange };

  /** Hands the text shown to the form now, when the form does not hold it yet. */
  const flush = () => {
    const { shown: text, value: held, onValueChange: hand } = latest.current;
    // held: the form has it; handed: it is on its way there (the form has not drawn it yet)
    if (text === held || text === handed.current) return;
    handed.current = text;
    hand(text);
  };

  useEffect(() => {
    if (shown === value) return;
    const timer = window.setTimeout(flush, settleMs);
    return () => window.clearTimeout(timer);
    // flush reads the latest text and form value through the ref
  }, [shown, value, settleMs]);

  useEffect(() => {
    // the form's own submit listeners run before the page's handler of the submission
    const form = field.current?.form;
    if (form === null || form === undefined) return;
    form.addEventListener("submit", flush);
    return () => form.removeEventListener("submit", flush);
  }, []);

  return (
    <Input
      {...props}
      ref={field}
      value={shown}
      onChange={(event) => {
        const typed = takeTyped === undefined ? event.target.value : takeTyped(event.target.value);
        if (typed === undefined) {
          onRefused?.();
          return;
        }
        latest.current = { ...latest.current, shown: typed };
        setShown(typed);
        onTyped?.(typed);
      }}
      onBlur={(event) => {
        flush();
        onBlur?.(event);
      }}
      onKeyDown={(event) => {
        // Enter submits the form: the form must hold what is typed first
        if (event.key === "Enter") flush();
        onKeyDown?.(event);
      }}
    />
  );
}
