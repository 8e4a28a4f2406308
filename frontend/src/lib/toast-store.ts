// The page-wide store of transient messages ("toasts"). One toast is kept at a time: a new one
// replaces the one shown. A dismissed toast closes at once and leaves the store after a long
// delay, so its closing animation and any late update still find it.

import { useCallback, useSyncExternalStore, type ReactElement, type ReactNode } from "react";

/** Toasts kept at once. */
export const TOAST_LIMIT = 1;
/** Delay before a dismissed toast is removed from the store. */
export const TOAST_REMOVE_DELAY_MS = 1_000_000;
/** Time a toast stays open (the toaster pauses it while hovered, focused or in the background). */
export const TOAST_DURATION_MS = 5_000;

export type ToastVariant = "default" | "destructive";

export interface ToastProps {
  title?: ReactNode;
  description?: ReactNode;
  action?: ReactElement;
  variant?: ToastVariant;
}

export interface ToastRecord extends ToastProps {
  id: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export interface ToastState {
  toasts: ToastRecord[];
}

export type ToastAction =
  | { type: "ADD_TOAST"; toast: ToastRecord }
  | { type: "UPDATE_TOAST"; toast: Partial<ToastRecord> & { id: string } }
  | { type: "DISMISS_TOAST"; toastId?: string }
  | { type: "REMOVE_TOAST"; toastId?: string };

export interface ToastHandle {
  id: string;
  dismiss: () => void;
  update: (props: ToastProps) => void;
}

export interface ToastStore {
  getState: () => ToastState;
  subscribe: (listener: () => void) => () => void;
  dispatch: (action: ToastAction) => void;
  toast: (props: ToastProps) => ToastHandle;
  dismiss: (toastId?: string) => void;
}

/** `lastId` is the counter's starting point (the first toast gets the next id). */
export function createToastStore(lastId = 0): ToastStore {
  let state: ToastState = { toasts: [] };
  let count = lastId;
  const listeners = new Set<() => void>();
  const removals = new Map<string, ReturnType<typeof setTimeout>>();

  function nextId(): string {
    count = (count + 1) % Number.MAX_SAFE_INTEGER;
    return count.toString();
  }

  function scheduleRemoval(toastId: string): void {
    if (removals.has(toastId)) return;
    removals.set(
      toastId,
      setTimeout(() => {
        removals.delete(toastId);
        dispatch({ type: "REMOVE_TOAST", toastId });
      }, TOAST_REMOVE_DELAY_MS),
    );
  }

  function reduce(current: ToastState, action: ToastAction): ToastState {
    switch (action.type) {
      case "ADD_TOAST":
        return { toasts: [action.toast, ...current.toasts].slice(0, TOAST_LIMIT) };
      case "UPDATE_TOAST":
        return { toasts: current.toasts.map((t) => (t.id === action.toast.id ? { ...t, ...action.toast } : t)) };
      case "DISMISS_TOAST": {
        const { toastId } = action;
        for (const t of current.toasts) if (toastId === undefined || t.id === toastId) scheduleRemoval(t.id);
        return { toasts: current.toasts.map((t) => (toastId === undefined || t.id === toastId ? { ...t, open: false } : t)) };
      }
      case "REMOVE_TOAST":
        return { toasts: action.toastId === undefined ? [] : current.toasts.filter((t) => t.id !== action.toastId) };
    }
  }

  function dispatch(action: ToastAction): void {
    state = reduce(state, action);
    for (const listener of [...listeners]) listener();
  }

  function dismiss(toastId?: string): void {
    dispatch(toastId === undefined ? { type: "DISMISS_TOAST" } : { type: "DISMISS_TOAST", toastId });
  }

  function toast(props: ToastProps): ToastHandle {
    const id = nextId();
    dispatch({
      type: "ADD_TOAST",
      toast: {
        ...props,
        id,
        open: true,
        onOpenChange: (open) => {
          if (!open) dismiss(id);
        },
      },
    });
    return {
      id,
      dismiss: () => dismiss(id),
      update: (next) => dispatch({ type: "UPDATE_TOAST", toast: { ...next, id } }),
    };
  }

  return {
    getState: () => state,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispatch,
    toast,
    dismiss,
  };
}

/** The page's one toast store. */
export const toastStore = createToastStore();

export const toast = toastStore.toast;

/** The current toasts, and the functions that add and dismiss them. */
export function useToast(): ToastState & { toast: ToastStore["toast"]; dismiss: ToastStore["dismiss"] } {
  const state = useSyncExternalStore(toastStore.subscribe, toastStore.getState, toastStore.getState);
  const dismiss = useCallback((toastId?: string) => toastStore.dismiss(toastId), []);
  return { ...state, toast: toastStore.toast, dismiss };
}
