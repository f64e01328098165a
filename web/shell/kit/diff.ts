export interface DiffLine {
  t: 'ctx' | 'del' | 'add';
  s: string;
}

/** Above this many line pairs the table is not built: the answer is a full deletion and addition. */
export const MAX_DIFF_PAIRS = 4_000_000;

/** A line diff by longest common subsequence, deletions before additions on a tie. */
export function lineDiff(oldText: string, newText: string): DiffLine[] {
  const a = oldText.split('\n');
  const b = newText.split('\n');
  const n = a.length;
  const m = b.length;
  if (n * m > MAX_DIFF_PAIRS) {
    return [...a.map((s): DiffLine => ({ t: 'del', s })), ...b.map((s): DiffLine => ({ t: 'add', s }))];
  }
  const width = m + 1;
  const lcs = new Uint32Array((n + 1) * width);
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      lcs[i * width + j] =
        a[i] === b[j]
          ? (lcs[(i + 1) * width + j + 1] ?? 0) + 1
          : Math.max(lcs[(i + 1) * width + j] ?? 0, lcs[i * width + j + 1] ?? 0);
    }
  }
  const out: DiffLine[] = [];
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === b[j]) {
      out.push({ t: 'ctx', s: a[i] ?? '' });
      i++;
      j++;
    } else if ((lcs[(i + 1) * width + j] ?? 0) >= (lcs[i * width + j + 1] ?? 0)) {
      out.push({ t: 'del', s: a[i++] ?? '' });
    } else {
      out.push({ t: 'add', s: b[j++] ?? '' });
    }
  }
  while (i < n) out.push({ t: 'del', s: a[i++] ?? '' });
  while (j < m) out.push({ t: 'add', s: b[j++] ?? '' });
  return out;
}
