// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DeferredInput } from "./deferred-input";

afterEach(cleanup);

/** A form holding the value, with a button that sets it from outside (as a picked contact does). */
function Form({ onValue, takeTyped, onRefused }: { onValue?: (value: string) => void; takeTyped?: (typed: string) => string | undefined; onRefused?: () => void }) {
  const [value, setValue] = useState("");
  return (
    <>
      <DeferredInput
        data-testid="field"
        value={value}
        takeTyped={takeTyped}
        onRefused={onRefused}
        onValueChange={(next) => {
          onValue?.(next);
          setValue(next);
        }}
      />
      <output data-testid="form">{value}</output>
      <button type="button" onClick={() => setValue("bcrt1qpicked")}>
        pick
      </button>
      <button type="button" onClick={() => setValue("")}>
        reset
      </button>
    </>
  );
}

const field = () => screen.getByTestId("field") as HTMLInputElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });

describe("a deferred input", () => {
  it("shows every keystroke and hands each text to its form, in order", () => {
    const handed: string[] = [];
    render(<Form onValue={(value) => handed.push(value)} />);
    for (const text of ["b", "bc", "bcr", "bcrt"]) type(text);
    expect(field().value).toBe("bcrt");
    expect(screen.getByTestId("form").textContent).toBe("bcrt");
    expect(handed).toEqual(["b", "bc", "bcr", "bcrt"]);
  });

  it("takes the form's own values (a pick, a reset) in place of what was typed", () => {
    render(<Form />);
    type("bcrt1q7v");
    fireEvent.click(screen.getByText("pick"));
    expect(field().value).toBe("bcrt1qpicked");
    type("bcrt1qpicked2");
    fireEvent.click(screen.getByText("reset"));
    expect(field().value).toBe("");
  });

  it("keeps its text on a keystroke it refuses, and says so", () => {
    const refused = vi.fn();
    render(<Form takeTyped={(typed) => (/^[0-9.]*$/.test(typed) ? typed : undefined)} onRefused={refused} />);
    type("78");
    type("78x");
    expect(field().value).toBe("78");
    expect(screen.getByTestId("form").textContent).toBe("78");
    expect(refused).toHaveBeenCalledTimes(1);
  });

  it("keeps later keys when the form's render of an earlier text arrives late", async () => {
    // the form hears each text only when told to, as a slow render would deliver it
    const pending: (() => void)[] = [];
    function SlowForm() {
      const [value, setValue] = useState("");
      return <DeferredInput data-testid="field" value={value} onValueChange={(next) => pending.push(() => setValue(next))} />;
    }
    render(<SlowForm />);
    type("7");
    type("78");
    type("780");
    await act(async () => pending.shift()!());
    expect(field().value).toBe("780");
    await act(async () => {
      for (const deliver of pending.splice(0)) deliver();
    });
    expect(field().value).toBe("780");
  });
});
