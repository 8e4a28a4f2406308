// @ts-check
// "Accept, then drop the connection": the next request to a chosen route is carried out in full
// and its answer never sent, as when a connection fails after the service committed.

/**
 * @param {import("./state.mjs").State} state
 * @param {string} method
 * @param {string} path the route's path as registered (templates keep their "{id}")
 */
export function dropNextAnswer(state, method, path) {
  state.droppedAnswers.add(`${method} ${path}`);
}

/**
 * True once for a route chosen by `dropNextAnswer`.
 * @param {import("./state.mjs").State} state
 * @param {string} method
 * @param {string} path
 */
export function takeDroppedAnswer(state, method, path) {
  return state.droppedAnswers.delete(`${method} ${path}`);
}
