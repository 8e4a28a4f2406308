// Rows per page on screen against pages of the service: the two small sizes read a server page of
// 50 so that consecutive small pages often share one cached reply.

export const ROWS_PER_PAGE = [5, 10, 25, 50, 100] as const;
export type RowsPerPage = (typeof ROWS_PER_PAGE)[number];
export type ServerPageSize = 25 | 50 | 100;

export const DEFAULT_ROWS_PER_PAGE: RowsPerPage = 25;

export interface ServerSlice {
  /** The service page to ask for, from 1. */
  page: number;
  pageSize: ServerPageSize;
  /** Index of the first shown row inside that service page. */
  start: number;
}

export function isRowsPerPage(value: unknown): value is RowsPerPage {
  return ROWS_PER_PAGE.includes(value as RowsPerPage);
}

/** The service page holding screen page `page` (from 1) of `rows` rows, and where the rows start in it. */
export function serverSlice(rows: RowsPerPage, page: number): ServerSlice {
  const pageSize: ServerPageSize = rows === 5 || rows === 10 ? 50 : rows;
  const offset = (page - 1) * rows;
  return { page: Math.floor(offset / pageSize) + 1, pageSize, start: offset % pageSize };
}

/** The number of screen pages for a total: at least 1. */
export function pageCount(total: number, rows: RowsPerPage): number {
  return Math.max(1, Math.ceil(total / rows));
}

/** The first and last row numbers (from 1) shown on a page. */
export function shownRange(page: number, rows: RowsPerPage, total: number): { from: number; to: number } {
  return { from: (page - 1) * rows + 1, to: Math.min(page * rows, total) };
}
