// A text input that shows each keystroke at once and hands the new text to its form at a lower
// priority (a transition). A form that re-checks itself on every change (the send form with its
// address check, funds check and contact matches) then renders after the key, never in front of
// the next one: keys typed fast keep their order and their field. A value the form sets itself (a
// picked contact, a maximum, a fresh form) replaces what the field shows.

import { startTransition, useEffect, useRef, useState, type ComponentProps } from "react";
import { Input } from "./input";

export interface DeferredInputProps extends Omit<ComponentProps<"input">, "value" | "defaultValue" | "onChange"> {
  /** The form's value. */
  value: string;
  /** What the field takes of the text typed; undefined refuses the keystroke (the field keeps its text). */
  takeTyped?: (typed: string) => string | undefined;
  /** A keystroke the field refused. */
  onRefused?: () => void;
  /** The text the field now holds, handed to the form in a transition. */
  onValueChange: (value: string) => void;
}

export function DeferredInput({ value, takeTyped, onRefused, onValueChange, ...props }: DeferredInputProps) {
  const [shown, setShown] = useState(value);
  const [seen, setSeen] = useState(value);
  /** Texts handed to the form whose render may still be under way: their arrival is no change from outside. */
  const handed = useRef<string[]>([]);
  if (value !== seen) {
    setSeen(value);
    if (!handed.current.includes(value)) setShown(value);
  }
  useEffect(() => {
    // the form holds what the field shows: nothing handed is still on its way
    if (value === shown) handed.current = [];
  }, [value, shown]);
  return (
    <Input
      {...props}
      value={shown}
      onChange={(event) => {
        const typed = takeTyped === undefined ? event.target.value : takeTyped(event.target.value);
        if (typed === undefined) {
          onRefused?.();
          return;
        }
        setShown(typed);
        handed.current.push(typed);
        startTransition(() => onValueChange(typed));
      }}
    />
  );
}
