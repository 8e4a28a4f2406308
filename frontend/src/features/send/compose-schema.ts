// The compose form's values and their checks on submit. A message is a text key of the
// transaction table, or an English text of its own (the bidirectional-control refusal).

import { z } from "zod";
import { amountProblem } from "./amounts";
import { BIDI_CONTROL_TEXT, hasBidiControl } from "./bidi-control";

export const composeSchema = z.object({
  transferType: z.enum(["private", "bitcoin"]),
  amount: z.string().superRefine((value, context) => {
    const problem = amountProblem(value);
    if (problem !== null) context.addIssue({ code: "custom", message: problem });
  }),
  recipient: z.string().superRefine((value, context) => {
    if (value.trim() === "") context.addIssue({ code: "custom", message: "txRecipientRequired" });
    else if (hasBidiControl(value)) context.addIssue({ code: "custom", message: BIDI_CONTROL_TEXT });
  }),
  feeTierId: z.string().optional(),
});

export type ComposeValues = z.infer<typeof composeSchema>;

export const COMPOSE_DEFAULTS: ComposeValues = { transferType: "private", amount: "", recipient: "", feeTierId: undefined };
