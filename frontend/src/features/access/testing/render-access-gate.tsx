// The access gate rendered as the app mounts it, on an in-memory router, for the gate's tests.
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { Router } from "wouter";
import { memoryLocation } from "wouter/memory-location";
import { AccessGate } from "../access-gate";

/** Renders the gate around the content at the path; returns the router's location. */
export function renderAccessGate(content: ReactNode, path = "/") {
  const location = memoryLocation({ path, record: true });
  render(
    <Router hook={location.hook}>
      <AccessGate existingWalletOptions={<p>existing wallets</p>} recoveryOptions={<p>recovery send</p>}>
        {content}
      </AccessGate>
    </Router>,
  );
  return location;
}
