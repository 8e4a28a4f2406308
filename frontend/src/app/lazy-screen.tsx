// A screen whose code lives in a chunk of its own. Once the chunk has loaded (in the background,
// or with an earlier visit) the screen renders at once: React's lazy components always suspend
// on their first render, and a suspended screen is revealed only after React's fallback
// throttle (about 300 ms), which would make every first visit that slow.

import { Suspense, lazy, useState, type ComponentType } from "react";

export interface LazyScreen<P extends object> {
  /** Renders the screen: directly when its chunk is loaded, else behind a suspense boundary. */
  Screen: ComponentType<P>;
  /** Loads the chunk (once; later calls share the first load) and keeps the component. */
  load: () => Promise<unknown>;
}

export function lazyScreen<P extends object>(loadComponent: () => Promise<ComponentType<P>>): LazyScreen<P> {
  let loaded: ComponentType<P> | undefined;
  let loading: Promise<ComponentType<P>> | undefined;
  const load = () => {
    loading ??= loadComponent().then(
      (component) => {
        loaded = component;
        return component;
      },
      (error: unknown) => {
        // A failed load is tried again by the next visit.
        loading = undefined;
        throw error;
      },
    );
    return loading;
  };
  const Lazy = lazy(() => load().then((component) => ({ default: component })));

  function Screen(props: P) {
    // Chosen once per mount: switching from the lazy wrapper to the loaded component later would
    // mount the screen a second time.
    const [Loaded] = useState(() => loaded);
    if (Loaded !== undefined) return <Loaded {...props} />;
    return (
      <Suspense fallback={null}>
        <Lazy {...props} />
      </Suspense>
    );
  }
  return { Screen, load };
}
