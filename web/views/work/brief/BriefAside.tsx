import type { BriefPreview, TokenStats } from '../../../engine/types';
import type { AsyncState } from '../../../engine/useAsync';
import { formatNumber } from '../../../shell/kit/format';
import { Kbd } from '../../../shell/kit/shortcuts';
import { ErrorState } from '../../../shell/kit/states';
import { BarChart } from '../chart/BarChart';
import { lastDays } from '../chart/chart';
import { BUDGET_MAX, BUDGET_MIN, BUDGET_STEP } from './budget';
import { dayBars, weekSavings } from './savings';

export interface BriefAsideProps {
  budget: number;
  onBudget: (budget: number) => void;
  brief: BriefPreview | null;
  stats: AsyncState<TokenStats>;
}

/** The budget slider, this brief's numbers and the savings of the last days. */
export function BriefAside({ budget, onBudget, brief, stats }: BriefAsideProps) {
  const week = weekSavings(stats.data, lastDays(7));
  return (
    <aside className="stack" style={{ gap: 'var(--sp-4)' }}>
      <section className="card card-pad" aria-label="Budget">
        <label className="row budget-label" htmlFor="budget">
          Token budget <span className="spacer" />
          <b className="num">{formatNumber(budget)}</b>
        </label>
        <input
          id="budget"
          className="range"
          type="range"
          min={BUDGET_MIN}
          max={BUDGET_MAX}
          step={BUDGET_STEP}
          value={budget}
          onChange={(event) => onBudget(Number(event.target.value))}
        />
        <p className="hint">
          A bigger budget adds more file summaries. Every AI gets the plan, the open tasks and the decisions in force
          first. <Kbd keys="[" /> <Kbd keys="]" />
        </p>
      </section>
      {brief && (
        <section className="card card-pad" aria-label="This brief">
          <dl className="fields">
            <dt>Files summarised</dt>
            <dd>
              {brief.files_included} of {brief.files_total}
            </dd>
            <dt>Out of date</dt>
            <dd>{brief.stale}</dd>
            <dt>Open conflicts</dt>
            <dd>{brief.conflicts}</dd>
          </dl>
        </section>
      )}
      <section className="card card-pad" aria-label="Saved this week">
        <h3 className="small muted">Saved in the last 7 days, all projects</h3>
        <div className="big-stat">{week.full === 0 ? '—' : `${week.pct.toFixed(1)}%`}</div>
        <p className="small muted">
          {week.full === 0
            ? 'No AI has read a brief yet this week.'
            : `${formatNumber(week.used)} tokens sent instead of ${formatNumber(week.full)}`}
        </p>
      </section>
      <section className="card card-pad" aria-label="Tokens saved per day">
        {stats.error ? (
          <ErrorState error={stats.error} onRetry={stats.reload} />
        ) : (
          <BarChart title="Tokens saved per day" bars={dayBars(stats.data, lastDays(14))} unit="tokens saved" />
        )}
      </section>
    </aside>
  );
}
