// @ts-check
// A handler's answer with its own status and headers (an entity tag, a 304 without a body)
// instead of the plain 200 JSON answer.

export class Reply {
  /**
   * @param {number} status
   * @param {unknown} body JSON value, or undefined for no body
   * @param {Record<string, string>} [headers]
   */
  constructor(status, body, headers = {}) {
    this.status = status;
    this.body = body;
    this.headers = headers;
  }
}
