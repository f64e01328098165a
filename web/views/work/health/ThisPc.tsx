import { useState } from 'react';
import { useApp } from '../../../engine/app-state';
import { useAsync } from '../../../engine/useAsync';
import { failureText } from '../../../shell/kit/failure';
import { ErrorState, SkeletonRows } from '../../../shell/kit/states';
import { checkLabel, failingFirst, fixedText } from './hygiene';
import { CheckRow } from './CheckRow';
import { useBusy } from './useBusy';

/** The engine's checks of this PC, with a button that lets it fix what it can. */
export function ThisPc() {
  const { api, toast } = useApp();
  const doctor = useAsync(() => api.doctor(false), []);
  const [busy, run] = useBusy();
  const [justFixed, setJustFixed] = useState<string[] | null>(null);
  const report = doctor.data;
  const failing = report ? report.checks.filter((check) => !check.ok).length : 0;

  const fixThisPc = () =>
    run('doctor', () => api.doctor(true)).then(
      (answer) => {
        const fixed = Array.isArray(answer.fixed) ? answer.fixed : [];
        setJustFixed(fixed);
        toast(fixedText(fixed), 'ok');
        doctor.reload();
      },
      (error: unknown) => toast(failureText(error), 'bad'),
    );

  let body;
  if (doctor.error) body = <ErrorState error={doctor.error} onRetry={doctor.reload} />;
  else if (!report)
    body = (
      <div className="card-pad">
        <SkeletonRows rows={5} />
      </div>
    );
  else
    body = (
      <>
        <ul className="list">
          {failingFirst(report.checks).map((check, i) => (
            <CheckRow key={`${check.name}:${i}`} tone={check.ok ? 'ok' : 'warn'} what={checkLabel(check.name)} detail={check.detail ?? ''}>
              {!check.ok && check.fix && <span className="small muted">{check.fix}</span>}
            </CheckRow>
          ))}
        </ul>
        {justFixed && justFixed.length > 0 && <p className="card-pad small">Just fixed: {justFixed.join('; ')}</p>}
      </>
    );

  return (
    <section className="card this-pc" aria-label="This PC">
      <div className="card-head">
        <h2>This PC</h2>
        <span className="spacer" />
        {report &&
          (report.ok ? (
            <span className="pill ok">All checks pass</span>
          ) : (
            <span className="pill warn">{failing} to look at</span>
          ))}
        <button type="button" className="btn sm" disabled={busy === 'doctor' || !report} onClick={fixThisPc}>
          {busy === 'doctor' ? 'Fixing…' : 'Fix what can be fixed'}
        </button>
      </div>
      {body}
    </section>
  );
}
