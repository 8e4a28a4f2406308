// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SETTLE_MS, SettlingInput } from "./settling-input";

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** A form holding the value, with buttons that set it from outside (as a picked contact does) and submit it. */
function Form({ handed, submitted }: { handed: string[]; submitted?: (value: string) => void }) {
  const [value, setValue] = useState("");
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        submitted?.(value);
      }}
    >
      <SettlingInput
        data-testid="field"
        value={value}
        takeTyped={(typed) => (/^[a-z0-9]*$/.test(typed) ? typed : undefined)}
        onValueChange={(next) => {
          handed.push(next);
          setValue(next);
        }}
      />
      <output data-testid="form">{value}</output>
      <button type="button" onClick={() => setValue("picked")}>
        pick
      </button>
      <button type="submit">send</button>
    </form>
  );
}

const field = () => screen.getByTestId("field") as HTMLInputElement;
const held = () => screen.getByTestId("form").textContent;
const typeKeys = (text: string) => {
  for (let end = 1; end <= text.length; end += 1) fireEvent.change(field(), { target: { value: text.slice(0, end) } });
};
const pause = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("a settling input", () => {
  it("shows every key at once and hands the text to its form once, when the typing pauses", () => {
    const handed: string[] = [];
    render(<Form handed={handed} />);
    typeKeys("bcrt");
    expect(field().value).toBe("bcrt");
    pause(SETTLE_MS - 1);
    expect(handed).toEqual([]);
    typeKeys("bcrt1q");
    pause(SETTLE_MS - 1);
    expect(handed).toEqual([]);
    pause(1);
    expect(handed).toEqual(["bcrt1q"]);
    expect(held()).toBe("bcrt1q");
  });

  it.each([
    ["it is left", () => fireEvent.blur(field())],
    ["Enter is pressed in it", () => fireEvent.keyDown(field(), { key: "Enter" })],
    ["its form is submitted", () => fireEvent.click(screen.getByRole("button", { name: "send" }))],
  ])("hands the text at once when %s", (_case, leave) => {
    const handed: string[] = [];
    const submitted: string[] = [];
    render(<Form handed={handed} submitted={(value) => submitted.push(value)} />);
    typeKeys("7800");
    leave();
    expect(handed).toEqual(["7800"]);
    expect(held()).toBe("7800");
    pause(SETTLE_MS);
    expect(handed).toEqual(["7800"]);
  });

  it("takes the form's own value in place of text typed ahead, which is never handed", () => {
    const handed: string[] = [];
    render(<Form handed={handed} />);
    typeKeys("typed");
    fireEvent.click(screen.getByRole("button", { name: "pick" }));
    expect(field().value).toBe("picked");
    pause(SETTLE_MS * 2);
    expect(handed).toEqual([]);
    expect(held()).toBe("picked");
  });

  it("keeps its text on a keystroke it refuses", () => {
    const handed: string[] = [];
    render(<Form handed={handed} />);
    typeKeys("78");
    fireEvent.change(field(), { target: { value: "78X" } });
    expect(field().value).toBe("78");
    pause(SETTLE_MS);
    expect(handed).toEqual(["78"]);
  });

  it("keeps keys typed while the form's render of the handed text is on its way", async () => {
    // the form hears each text only when told to, as a slow render would deliver it
    const pending: (() => void)[] = [];
    function SlowForm() {
      const [value, setValue] = useState("");
      return <SettlingInput data-testid="field" value={value} onValueChange={(next) => pending.push(() => setValue(next))} />;
    }
    render(<SlowForm />);
    typeKeys("780");
    pause(SETTLE_MS);
    typeKeys("7800");
    await act(async () => pending.shift()!());
    expect(field().value).toBe("7800");
    pause(SETTLE_MS);
    await act(async () => pending.shift()!());
    expect(field().value).toBe("7800");
  });
});
