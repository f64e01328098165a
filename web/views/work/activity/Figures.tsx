import { useApp } from '../../../engine/app-state';
import type { TokenStats } from '../../../engine/types';
import type { AsyncState } from '../../../engine/useAsync';
import { formatNumber } from '../../../shell/kit/format';
import { ErrorState } from '../../../shell/kit/states';
import { BarChart } from '../chart/BarChart';
import { lastDays } from '../chart/chart';
import { projectBars, savedPercent, sentBars } from './activity';

/** The four tiles and two charts of the last 30 days. */
export function Figures({ stats }: { stats: AsyncState<TokenStats> }) {
  const { projects } = useApp();
  const data = stats.data;
  const shown = (value: number) => (data ? formatNumber(value) : '—');
  const bars = projectBars(data);
  const title = (slug: string) => projects.find((project) => project.slug === slug)?.title || slug;
  return (
    <>
      <div className="stat-tiles">
        <Tile k="Briefs read by AIs (30 days)" v={shown(data?.calls ?? 0)} />
        <Tile k="Tokens sent" v={shown(data?.tokens_used ?? 0)} />
        <Tile k="Instead of reading everything" v={shown(data?.tokens_full_read ?? 0)} />
        <Tile k="Saved" v={savedPercent(data)} hi />
      </div>
      <div className="grid-2 activity-charts" style={{ marginBottom: 'var(--sp-5)' }}>
        <section className="card card-pad" aria-label="Tokens sent per day">
          {stats.error ? (
            <ErrorState error={stats.error} onRetry={stats.reload} />
          ) : (
            <BarChart
              title="Tokens sent to AIs per day"
              bars={sentBars(data, lastDays(30))}
              unit="tokens sent"
              color="var(--accent-text)"
            />
          )}
        </section>
        <section className="card card-pad" aria-label="Saved by project">
          <h3 className="bars-title">Tokens saved by project</h3>
          {bars.length === 0 ? (
            <p className="muted">No AI has read a brief in the last 30 days.</p>
          ) : (
            <div className="bars">
              {bars.map((bar) => (
                <div key={bar.slug} className="bar-row">
                  <span title={title(bar.slug)}>{title(bar.slug)}</span>
                  <div className="track">
                    <span style={{ width: `${bar.pct}%` }} />
                  </div>
                  <span>{formatNumber(bar.saved)}</span>
                </div>
              ))}
            </div>
          )}
        </section>
      </div>
    </>
  );
}

function Tile({ k, v, hi = false }: { k: string; v: string; hi?: boolean }) {
  return (
    <div className="card tile">
      <div className="k">{k}</div>
      <div className={hi ? 'v num hi' : 'v num'}>{v}</div>
    </div>
  );
}
