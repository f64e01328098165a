/** The plain text of a rejection: shell commands reject with a message string, engine calls with an error. */
export function failureText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
