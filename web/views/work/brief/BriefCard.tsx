import type { BriefPreview } from '../../../engine/types';
import type { AsyncState } from '../../../engine/useAsync';
import { formatNumber } from '../../../shell/kit/format';
import { ErrorState, SkeletonRows } from '../../../shell/kit/states';

/** The engine's build time as it comes, fraction and all: 2.3 ms is not 2 ms, and 0.4 ms is not 0. */
const asMeasured = new Intl.NumberFormat('en-US', { maximumFractionDigits: 20 });

/** The brief's exact text, with what it costs against a full read. */
export function BriefCard({ brief }: { brief: AsyncState<BriefPreview> }) {
  const { data, error, loading, reload } = brief;
  let body;
  if (error) {
    body = <ErrorState error={error} onRetry={reload} />;
  } else if (data) {
    body = (
      <>
        <pre className="brief-text" tabIndex={0} aria-busy={loading}>
          {data.text}
        </pre>
        <div className="saved-footer" role="status">
          <b>{formatNumber(data.tokens_used)}</b> tokens sent instead of {formatNumber(data.tokens_full_read)}
          <span className="spacer" />
          <b>{data.saved_pct.toFixed(1)}%</b> saved
        </div>
      </>
    );
  } else {
    body = (
      <div className="card-pad">
        <SkeletonRows rows={10} />
      </div>
    );
  }
  return (
    <section className="card brief-card" aria-label="The exact text an AI receives">
      <div className="card-head">
        <h2>Exactly what an AI receives</h2>
        <span className="spacer" />
        {data && <span className="muted small">built in {asMeasured.format(data.ms)} ms</span>}
      </div>
      {body}
    </section>
  );
}
