// The shared shell's error boundary. This first form only keeps one failing subtree from taking
// the page down; the localized fallback and reset key come with the application shell.

import { Component, type ErrorInfo, type ReactNode } from "react";

interface ErrorBoundaryProps {
  children?: ReactNode;
}

interface ErrorBoundaryState {
  error: Error | null;
}

function toError(value: unknown): Error {
  if (value instanceof Error) return value;
  if (typeof value === "string") return new Error(value);
  try {
    return new Error(JSON.stringify(value));
  } catch {
    return new Error(String(value));
  }
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { error: toError(error) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("ErrorBoundary caught an error:", toError(error), info.componentStack);
  }

  private readonly resetError = (): void => this.setState({ error: null });

  override render(): ReactNode {
    if (this.state.error === null) return this.props.children;
    return (
      <div className="velmorant-fallback" role="alert">
        <h1>Something went wrong</h1>
        <p>This part of the app hit an error. The rest of the app is still running.</p>
        <button type="button" onClick={this.resetError}>
          Try again
        </button>
      </div>
    );
  }
}
