// @vitest-environment jsdom
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { AlertDialog, AlertDialogAction, AlertDialogCancel, AlertDialogContent, AlertDialogTitle, AlertDialogTrigger } from "./alert-dialog";
import { Button } from "./button";
import { Checkbox } from "./checkbox";
import { cn } from "./cn";
import { Dialog, DialogContent, DialogDescription, DialogTitle, DialogTrigger } from "./dialog";
import { Label } from "./label";
import { LogoMark, Wordmark } from "./logo";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "./select";
import { Spinner } from "./spinner";
import { Switch } from "./switch";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "./tabs";

describe("cn", () => {
  it.each([
    [["px-2", "px-4"], "px-4"],
    [["bg-primary", false && "bg-card", "text-sm"], "bg-primary text-sm"],
    [["rounded-md", undefined, "rounded-xl"], "rounded-xl"],
  ])("%j merges to %s", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});

describe("Button", () => {
  it("never submits a form unless asked to", async () => {
    const submit = vi.fn((event: SubmitEvent) => event.preventDefault());
    render(
      <form onSubmit={(event) => submit(event.nativeEvent as SubmitEvent)}>
        <Button>Plain</Button>
        <Button type="submit">Send</Button>
      </form>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Plain" }));
    expect(submit).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(submit).toHaveBeenCalledTimes(1);
  });

  it("lends its look to a link with asChild, and lets a caller's classes win", () => {
    render(
      <Button asChild tone="outline" className="px-8">
        <a href="#next">Next</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Next" });
    expect(link.dataset.slot).toBe("button");
    expect(link.getAttribute("type")).toBeNull();
    expect(link.className).toContain("px-8");
    expect(link.className).not.toMatch(/\bpx-4\b/);
  });
});

describe("dialogs", () => {
  it("opens, names the close button by its prop and closes with it", async () => {
    const user = userEvent.setup();
    render(
      <Dialog>
        <DialogTrigger asChild>
          <Button>Open</Button>
        </DialogTrigger>
        <DialogContent closeLabel="Schließen">
          <DialogTitle>Title</DialogTitle>
          <DialogDescription>Body</DialogDescription>
        </DialogContent>
      </Dialog>,
    );
    await user.click(screen.getByRole("button", { name: "Open" }));
    expect(screen.getByRole("dialog", { name: "Title" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Schließen" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("draws no close button without a label, and the escape key still closes", async () => {
    const user = userEvent.setup();
    render(
      <Dialog defaultOpen>
        <DialogContent>
          <DialogTitle>Title</DialogTitle>
          <DialogDescription>Body</DialogDescription>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.queryByRole("button")).toBeNull();
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("an alert dialog answers through its action", async () => {
    const user = userEvent.setup();
    const confirmed = vi.fn();
    render(
      <AlertDialog>
        <AlertDialogTrigger asChild>
          <Button tone="danger">Remove</Button>
        </AlertDialogTrigger>
        <AlertDialogContent aria-describedby={undefined}>
          <AlertDialogTitle>Remove the wallet?</AlertDialogTitle>
          <AlertDialogCancel>Keep</AlertDialogCancel>
          <AlertDialogAction tone="danger" onClick={confirmed}>
            Remove now
          </AlertDialogAction>
        </AlertDialogContent>
      </AlertDialog>,
    );
    await user.click(screen.getByRole("button", { name: "Remove" }));
    expect(screen.getByRole("alertdialog", { name: "Remove the wallet?" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Remove now" }));
    expect(confirmed).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  });
});

describe("form controls", () => {
  it("a labelled switch and checkbox toggle by their labels", async () => {
    const user = userEvent.setup();
    render(
      <>
        <Switch id="toasts" />
        <Label htmlFor="toasts">Toasts</Label>
        <Checkbox id="terms" />
        <Label htmlFor="terms">Terms</Label>
      </>,
    );
    await user.click(screen.getByText("Toasts"));
    expect(screen.getByRole("switch", { name: "Toasts" }).getAttribute("aria-checked")).toBe("true");
    await user.click(screen.getByText("Terms"));
    expect(screen.getByRole("checkbox", { name: "Terms" }).getAttribute("aria-checked")).toBe("true");
  });

  it("a select reports the chosen value", async () => {
    const user = userEvent.setup();
    const chosen = vi.fn();
    render(
      <Select onValueChange={chosen}>
        <SelectTrigger aria-label="Theme">
          <SelectValue placeholder="Choose" />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value="dark">Dark</SelectItem>
          <SelectItem value="light">Light</SelectItem>
        </SelectContent>
      </Select>,
    );
    await user.click(screen.getByRole("combobox", { name: "Theme" }));
    await user.click(await screen.findByRole("option", { name: "Light" }));
    expect(chosen).toHaveBeenCalledWith("light");
  });

  it("tabs show the panel of the chosen trigger", async () => {
    const user = userEvent.setup();
    render(
      <Tabs defaultValue="one">
        <TabsList aria-label="Sections">
          <TabsTrigger value="one">One</TabsTrigger>
          <TabsTrigger value="two">Two</TabsTrigger>
        </TabsList>
        <TabsContent value="one">First panel</TabsContent>
        <TabsContent value="two">Second panel</TabsContent>
      </Tabs>,
    );
    await user.click(screen.getByRole("tab", { name: "Two" }));
    expect(screen.getByRole("tabpanel").textContent).toBe("Second panel");
  });
});

describe("artwork and status", () => {
  it("names the spinner and the logo only by their props", () => {
    render(
      <>
        <Spinner label="Loading…" />
        <LogoMark label="Velmorant" />
        <Wordmark />
      </>,
    );
    expect(screen.getByRole("status", { name: "Loading…" })).toBeTruthy();
    expect(screen.getByRole("img", { name: "Velmorant" })).toBeTruthy();
    expect(screen.getAllByRole("img")).toHaveLength(1);
  });
});
