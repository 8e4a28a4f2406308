// The shared shell's error boundary: one failing subtree shows a fallback instead of taking the
// page down. With a reset key it recovers by itself when the key changes (the routes boundary
// uses the path, so navigating elsewhere brings the screens back).

import { Component, type ComponentType, type ErrorInfo, type ReactNode } from "react";
import { useSettingsText } from "../i18n";

export interface FallbackProps {
  error: Error;
  resetError: () => void;
}

interface ErrorBoundaryProps {
  children?: ReactNode;
  /** Any value; a change while the fallback shows clears the error. */
  resetKey?: unknown;
  FallbackComponent?: ComponentType<FallbackProps>;
}

interface ErrorBoundaryState {
  error: Error | null;
  /** The reset key the error was caught under. */
  caughtUnder: unknown;
}

/** An error stays as it is; a text becomes an error with that message; anything else its JSON or plain text. */
export function toError(value: unknown): Error {
  if (value instanceof Error) return value;
  if (typeof value === "string") return new Error(value);
  try {
    const json = JSON.stringify(value);
    return new Error(json === undefined ? String(value) : json);
  } catch {
    return new Error(String(value));
  }
}

/** The default fallback: a full-window page with the settings table's texts in the current locale. */
export function DefaultErrorFallback({ resetError }: FallbackProps) {
  const { t } = useSettingsText();
  return (
    <div className="flex min-h-screen items-center justify-center bg-gray-100 p-6 text-gray-900" role="alert">
      <div className="flex w-full max-w-lg flex-col items-center gap-4 text-center">
        <h1 className="text-2xl font-semibold">{t("somethingWentWrong")}</h1>
        <p className="text-gray-600">{t("appErrorDescription")}</p>
        <button
          type="button"
          onClick={resetError}
          className="rounded-md bg-gray-900 px-5 py-2 text-sm font-medium text-white hover:bg-gray-800"
        >
          {t("tryAgain")}
        </button>
      </div>
    </div>
  );
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null, caughtUnder: undefined };

  static getDerivedStateFromError(error: unknown): Partial<ErrorBoundaryState> {
    return { error: toError(error) };
  }

  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: ErrorBoundaryState): Partial<ErrorBoundaryState> | null {
    if (state.error === null) return state.caughtUnder === props.resetKey ? null : { caughtUnder: props.resetKey };
    if (!Object.is(state.caughtUnder, props.resetKey)) return { error: null, caughtUnder: props.resetKey };
    return null;
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("ErrorBoundary caught an error:", toError(error), info.componentStack);
  }

  private readonly resetError = (): void => this.setState({ error: null });

  override render(): ReactNode {
    const { error } = this.state;
    if (error === null) return this.props.children;
    const Fallback = this.props.FallbackComponent ?? DefaultErrorFallback;
    return <Fallback error={error} resetError={this.resetError} />;
  }
}
