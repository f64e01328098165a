import type { PlanPhase } from '../../../shell/kit/content';
import { SkeletonRows } from '../../../shell/kit/states';
import { phaseView } from './boardLogic';

export function PhaseCards({ phases, loading }: { phases: PlanPhase[] | null; loading: boolean }) {
  return (
    <section className="phases" aria-label="Plan progress">
      {loading && !phases ? <SkeletonRows rows={2} /> : (phases ?? []).map((phase) => <PhaseCard key={phase.name} phase={phase} />)}
    </section>
  );
}

function PhaseCard({ phase }: { phase: PlanPhase }) {
  const { percent, tooltip, next } = phaseView(phase);
  return (
    <div className="card phase" title={tooltip}>
      <div className="name" title={phase.name}>
        {phase.name}
      </div>
      <div
        className="progress"
        role="progressbar"
        aria-label={phase.name}
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <span style={{ width: `${percent}%` }} />
      </div>
      <div className="meta">
        <span className="num">
          {phase.done}/{phase.total}
        </span>
        <span className="next">{next}</span>
      </div>
    </div>
  );
}
