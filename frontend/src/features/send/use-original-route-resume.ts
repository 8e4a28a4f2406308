// The Send page's review and resume of its foreground original route: "Review and resume
// original payment" stages the route and shows its preview in resume mode; "Authorise & Sign
// Transfer" in resume mode checks the route once more and answers what the dialog signs.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "../../lib/toast-store";
import { getDesktopSession } from "../../session/desktop-session";
import type { AuthorizationContext as StagedContext } from "./authorization-context";
import type { AuthorizationContext } from "./authorization/payment-context";
import { routeIdentity } from "./original-route-binding";
import {
  RESUME_FAILED_FALLBACK,
  RESUME_FAILED_TITLE,
  REVIEW_AGAIN,
  resumeContext,
  resumeStagedRoute,
  reviewOriginalRoute,
  type ResumeDeps,
  type ReviewedOriginal,
  type StagedResume,
} from "./original-route-resume";
import { getWithSession, postWithSession } from "./pending/payment-service";
import { useSendPayment } from "./pending/send-payment-context";
import { requestRouteAuthorizationPreview } from "./send-service";

/** The send screen's staged context of an original route's signing context. */
export function stagedRouteContext(context: Extract<AuthorizationContext, { kind: "balanceRoute" }>): StagedContext {
  const staged: StagedContext = { kind: "balanceRoute", session: context.session, binding: context.binding, answer: { ...context.answer, binding: { ...context.answer.binding } } };
  if (context.record !== undefined) staged.operation = context.record;
  if (context.continuation !== undefined) staged.continuation = context.continuation;
  if (context.bridgeResume !== undefined) staged.bridgeResume = context.bridgeResume;
  return staged;
}

export interface OriginalRouteResumeOptions {
  /** The payment guard of the screen: throws when normal payments are no longer allowed. */
  guard: () => Promise<void>;
  /** The reviewed original: the screen fills its form, stages the answer and shows the preview. */
  onReviewed: (reviewed: ReviewedOriginal) => void;
}

export interface OriginalRouteResume {
  /** An original route is staged (resume mode). */
  staged: StagedResume | null;
  reviewing: boolean;
  review: () => Promise<void>;
  /** The signing context of the staged route, checked again; throws with the text to show. */
  resume: () => Promise<AuthorizationContext>;
  /** Stages the continuation a submission handed back (the second pass through the dialog). */
  adopt: (context: AuthorizationContext) => void;
  /** Forgets the staged route (resume mode ends elsewhere). */
  clear: () => void;
}

export function useOriginalRouteResume({ guard, onReviewed }: OriginalRouteResumeOptions): OriginalRouteResume {
  const payment = useSendPayment();
  const staged = useRef<StagedResume | null>(null);
  const [stagedShown, setStagedShown] = useState<StagedResume | null>(null);
  const [reviewing, setReviewing] = useState(false);
  const busy = useRef(false);

  const deps = useCallback((): ResumeDeps => {
    const guarded = async <T>(work: () => Promise<T>): Promise<T> => {
      await guard();
      const result = await work();
      await guard();
      return result;
    };
    return {
      session: getDesktopSession,
      read: (session, path) => getWithSession(session, path, { cache: "no-store" }),
      post: (session, path, body) => guarded(() => postWithSession(session, path, body)),
      preview: (session, binding) => guarded(() => requestRouteAuthorizationPreview(session.accessToken, binding)),
      now: () => Date.now(),
    };
  }, [guard]);

  const stage = useCallback((next: StagedResume | null) => {
    staged.current = next;
    setStagedShown(next);
  }, []);

  const review = useCallback(async () => {
    const record = payment.routeRecord;
    const id = record === null ? undefined : routeIdentity(record);
    const foreground = payment.foreground;
    // only the route this page protects, known from its record
    if (payment.recoveryOnly || payment.checking || busy.current || id === undefined) return;
    if (foreground === null || foreground.kind !== "balanceRoute" || foreground.operationId !== id) return;
    busy.current = true;
    setReviewing(true);
    try {
      const reviewed = await reviewOriginalRoute(id, deps());
      stage(reviewed.staged);
      payment.setResumeMode(true);
      onReviewed(reviewed);
    } catch (error) {
      const message = error instanceof Error && error.message !== "" ? error.message : RESUME_FAILED_FALLBACK;
      toast({ title: RESUME_FAILED_TITLE, description: message, variant: "destructive" });
    } finally {
      busy.current = false;
      setReviewing(false);
    }
  }, [payment, deps, stage, onReviewed]);

  const resume = useCallback(async () => {
    const current = staged.current;
    if (current === null) throw new Error(REVIEW_AGAIN);
    const next = await resumeStagedRoute(current, deps());
    stage(next);
    return resumeContext(next);
  }, [deps, stage]);

  const adopt = useCallback(
    (context: AuthorizationContext) => {
      if (context.kind !== "balanceRoute" || context.record === undefined) return;
      stage({
        session: context.session,
        binding: context.binding,
        answer: context.answer,
        record: context.record,
        continuation: context.continuation === true,
        bridgeResume: context.bridgeResume === true,
      });
    },
    [stage],
  );

  const clear = useCallback(() => stage(null), [stage]);

  // The pending screens in front of the send screen ask for the review through the payment record.
  const { onResumeRequest } = payment;
  useEffect(() => onResumeRequest(() => void review()), [onResumeRequest, review]);

  return { staged: stagedShown, reviewing, review, resume, adopt, clear };
}
