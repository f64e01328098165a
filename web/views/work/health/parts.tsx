import type { ReactNode } from 'react';
import { IconWarning } from '../../../shell/kit/icons';

export type Tone = 'ok' | 'warn' | 'bad';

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

const toneWords: Record<Tone, string> = { ok: 'OK: ', bad: 'Problem: ', warn: 'Check: ' };

export interface CheckRowProps {
  tone: Tone;
  what: ReactNode;
  detail?: ReactNode;
  children?: ReactNode;
}

/** One finding or machine check: a status dot, what it is, why it matters and its actions. */
export function CheckRow({ tone, what, detail, children }: CheckRowProps) {
  return (
    <li className="check-row">
      <span className={`light ${tone === 'ok' ? 'on' : tone}`} aria-hidden="true" />
      <div>
        <div className="what">
          <span className="sr-only">{toneWords[tone]}</span>
          {tone !== 'ok' && (
            <>
              <IconWarning size={14} />{' '}
            </>
          )}
          {what}
        </div>
        <div className="detail">{detail}</div>
      </div>
      <div className="row">{children}</div>
    </li>
  );
}
