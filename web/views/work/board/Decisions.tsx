import { memo } from 'react';
import { useNavigate } from 'react-router';
import type { IndexEntry } from '../../../engine/types';
import { firstSentence } from '../../../shell/kit/format';
import { fileHref } from './boardLogic';
import { useGrowingCount } from './useGrowingCount';

export function Decisions({ slug, decisions, loading }: { slug: string; decisions: IndexEntry[] | null; loading: boolean }) {
  const list = decisions ?? [];
  const shown = useGrowingCount(list.length);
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
        list.slice(0, shown).map((decision) => <DecisionRow key={decision.id} slug={slug} decision={decision} />)
      )}
    </section>
  );
}

/** One decision; drawn again only when it changes, so the list grows without redrawing its rows. */
const DecisionRow = memo(function DecisionRow({ slug, decision }: { slug: string; decision: IndexEntry }) {
  const navigate = useNavigate();
  return (
    <button type="button" className="decision-row" onClick={() => navigate(fileHref(slug, decision.id))}>
      <b>{decision.title}</b>
      <span className="muted">{firstSentence(decision.summary ?? '')}</span>
    </button>
  );
});
