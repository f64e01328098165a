import type { PresenceEntry } from '../../engine/app-state';
import { agentIdentity } from '../../shell/kit/identity';

/** The chips along the map's bottom edge: who is at work, newest first. */
export function AgentBar({ agents }: { agents: readonly PresenceEntry[] }) {
  return (
    <div className="cluster-bottom" aria-live="polite">
      {agents.length === 0 ? (
        <div className="agent-chip">
          <span className="av" style={{ background: 'var(--surface-3)' }} />
          <span className="what idle">No AI is working right now. Astronauts appear when one reads or writes.</span>
        </div>
      ) : (
        agents.map((entry) => {
          const who = agentIdentity(entry.agent);
          const where = entry.file_id || entry.project || '';
          return (
            <div className="agent-chip" key={entry.agent}>
              <span className="av" style={{ background: who.color }}>
                {who.initials}
              </span>
              {who.label}
              <span className="what">
                {entry.action === 'write' ? 'writing' : 'reading'} {where}
              </span>
            </div>
          );
        })
      )}
    </div>
  );
}
