import { useNavigate } from 'react-router';
import type { IndexEntry } from '../../../engine/types';
import { firstSentence } from '../../../shell/kit/format';
import { fileHref } from './boardLogic';

export function Decisions({ slug, decisions, loading }: { slug: string; decisions: IndexEntry[] | null; loading: boolean }) {
  const navigate = useNavigate();
  const list = decisions ?? [];
  return (
    <section className="card decisions" aria-label="Decisions in force">
      <div className="card-head">
        <span className="light" style={{ background: 'var(--t-decision)', boxShadow: '0 0 8px var(--t-decision)' }} />
        <h2>Decisions in force</h2>
        <span className="count num">{list.length}</span>
      </div>
      {list.length === 0 && !loading ? (
        <p className="card-pad muted">No decisions recorded yet.</p>
      ) : (
        list.map((decision) => (
          <button
            key={decision.id}
            type="button"
            className="decision-row"
            onClick={() => navigate(fileHref(slug, decision.id))}
          >
            <b>{decision.title}</b>
            <span className="muted">{firstSentence(decision.summary ?? '')}</span>
          </button>
        ))
      )}
    </section>
  );
}
