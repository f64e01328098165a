function csvField(value: unknown): string {
  const text = value === null || value === undefined ? '' : String(value);
  return /[",\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** CSV text with the first record's keys as columns, LF line ends and a final LF. */
export function toCsv(rows: readonly Record<string, unknown>[]): string {
  const first = rows[0];
  if (!first) return '';
  const columns = Object.keys(first);
  const lines = [columns.join(','), ...rows.map((row) => columns.map((key) => csvField(row[key])).join(','))];
  return `${lines.join('\n')}\n`;
}
