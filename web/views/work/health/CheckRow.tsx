import type { ReactNode } from 'react';
import { IconWarning } from '../../../shell/kit/icons';

export type Tone = 'ok' | 'warn' | 'bad';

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
