import { useApp } from '../../../engine/app-state';
import type { AsyncState } from '../../../engine/useAsync';
import { agentIdentity } from '../../../shell/kit/identity';
import { EmptyState, ErrorState, SkeletonRows } from '../../../shell/kit/states';
import { FeedLine } from '../board/feed';
import { filterChoices, kindLabel, type ActivityFilters, type ActivityLine } from './activity';

const SHOWN = 300;

export interface TimelineCardProps {
  timeline: AsyncState<ActivityLine[]>;
  lines: ActivityLine[];
  filters: ActivityFilters;
  onFilters: (filters: ActivityFilters) => void;
}

/** The merged timeline of every project, with its three filters. */
export function TimelineCard({ timeline, lines, filters, onFilters }: TimelineCardProps) {
  const { projects } = useApp();
  const { agents, kinds } = filterChoices(timeline.data ?? []);
  let body;
  if (timeline.error) body = <ErrorState error={timeline.error} onRetry={timeline.reload} />;
  else if (!timeline.data)
    body = (
      <div className="card-pad">
        <SkeletonRows rows={6} />
      </div>
    );
  else if (lines.length === 0)
    body = <EmptyState title="Nothing here">No timeline lines match these filters.</EmptyState>;
  else
    body = (
      <>
        <ul className="feed activity-feed">
          {lines.slice(0, SHOWN).map((line, i) => (
            <FeedLine key={`${line.project}:${line.ts}:${line.id}:${i}`} e={line} />
          ))}
        </ul>
        {lines.length > SHOWN && (
          <p className="activity-more small muted">
            Showing the newest {SHOWN} of {lines.length}. Export CSV for all of them.
          </p>
        )}
      </>
    );
  return (
    <section className="card" aria-label="Timeline">
      <div className="card-head">
        <h2>Timeline</h2>
        <span className="spacer" />
        <div className="filters">
          <select aria-label="Filter by AI" value={filters.agent} onChange={(e) => onFilters({ ...filters, agent: e.target.value })}>
            <option value="">Every AI</option>
            {agents.map((agent) => (
              <option key={agent} value={agent}>
                {agentIdentity(agent).label}
              </option>
            ))}
          </select>
          <select
            aria-label="Filter by project"
            value={filters.project}
            onChange={(e) => onFilters({ ...filters, project: e.target.value })}
          >
            <option value="">Every project</option>
            {projects.map((project) => (
              <option key={project.slug} value={project.slug}>
                {project.title}
              </option>
            ))}
          </select>
          <select aria-label="Filter by kind" value={filters.kind} onChange={(e) => onFilters({ ...filters, kind: e.target.value })}>
            <option value="">Every kind</option>
            {kinds.map((kind) => (
              <option key={kind} value={kind}>
                {kindLabel(kind)}
              </option>
            ))}
          </select>
        </div>
      </div>
      {body}
    </section>
  );
}
