// A text that a spreadsheet would run as a formula begins with one of these.
const FORMULA_START = /^[=+\-@\t\r]/;

function csvField(value: unknown): string {
  let text = value === null || value === undefined ? '' : String(value);
  // A leading apostrophe makes a spreadsheet show such a text instead of running it.
  if (typeof value === 'string' && FORMULA_START.test(text)) text = `'${text}`;
  // Quoted as RFC 4180 asks for a quote, a comma or a line break; a lone CR ends a row for most readers too.
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/**
 * CSV text with the first record's keys as columns, LF line ends and a final
 * LF. A field with a quote, a comma, a CR or an LF is quoted; texts that begin
 * like a formula are written with a leading apostrophe.
 */
export function toCsv(rows: readonly Record<string, unknown>[]): string {
  const first = rows[0];
  if (!first) return '';
  const columns = Object.keys(first);
  const lines = [columns.join(','), ...rows.map((row) => columns.map((key) => csvField(row[key])).join(','))];
  return `${lines.join('\n')}\n`;
}
