/** One counter of the health page. */
export function StatTile({ k, v, hint }: { k: string; v: number | undefined; hint: string }) {
  return (
    <div className="card tile" title={hint}>
      <div className="k">{k}</div>
      {/* No count until a report came: a failed one is no reason to show 0. */}
      <div className={v ? 'v num hi' : 'v num'}>{v ?? '—'}</div>
      <div className="small muted">{hint}</div>
    </div>
  );
}
