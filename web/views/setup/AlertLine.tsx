/** A step's failure, read out at once; nothing when there is none. */
export function AlertLine({ text }: { text: string }) {
  if (!text) return null;
  return (
    <p className="onboard-error" role="alert">
      {text}
    </p>
  );
}
