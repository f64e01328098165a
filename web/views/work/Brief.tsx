import { useCallback, useState } from 'react';
import { Link, useParams } from 'react-router';
import { useApp } from '../../engine/app-state';
import { useAsync } from '../../engine/useAsync';
import { IconBoard, IconCluster, IconCopy } from '../../shell/kit/icons';
import { Kbd, useShortcut } from '../../shell/kit/shortcuts';
import { EmptyState } from '../../shell/kit/states';
import { Topbar } from '../../shell/kit/Topbar';
import { useCurrentProject } from '../../shell/kit/useCurrentProject';
import { BriefAside } from './brief/BriefAside';
import { BriefCard } from './brief/BriefCard';
import { biggerBudget, BUDGET_START, smallerBudget } from './brief/budget';
import { useSettled } from './brief/useSettled';

const SETTLE_MS = 180;
const COPIED = 'Brief copied. Paste it into any AI chat to give it the whole project.';

/** The exact brief an AI receives for a project, at a budget the user sets, and what it saves. */
export function Brief() {
  const routed = useParams().slug;
  const current = useCurrentProject();
  const slug = routed ?? current;
  if (!slug) {
    return (
      <>
        <Topbar title="Brief preview" />
        <div className="page">
          <EmptyState
            title="No project yet"
            action={
              <Link className="btn primary" to="/welcome">
                Create a project
              </Link>
            }
          >
            The brief is what every AI reads first about a project. Create one to see it.
          </EmptyState>
        </div>
      </>
    );
  }
  return <BriefPage slug={slug} />;
}

function BriefPage({ slug }: { slug: string }) {
  const { api, adapter, toast, projects, writeTick } = useApp();
  const [budget, setBudget] = useState(BUDGET_START);
  const applied = useSettled(budget, SETTLE_MS);
  const brief = useAsync(() => api.brief(slug, applied, true), [slug, applied, writeTick]);
  const stats = useAsync(() => api.stats(14), [writeTick]);
  const text = brief.data?.text;

  const copyBrief = useCallback(() => {
    if (text === undefined) return;
    void adapter.copy(text).finally(() => toast(COPIED, 'ok'));
  }, [adapter, text, toast]);

  useShortcut('c', 'Copy the brief', 'Brief', copyBrief, { enabled: text !== undefined });
  useShortcut('[', 'Smaller budget', 'Brief', () => setBudget(smallerBudget));
  useShortcut(']', 'Bigger budget', 'Brief', () => setBudget(biggerBudget));

  const title = projects.find((project) => project.slug === slug)?.title || slug;
  return (
    <>
      <Topbar title="Brief preview" crumb={title}>
        <Link className="btn ghost" to={`/cluster/${slug}`}>
          <IconCluster /> Cluster
        </Link>
        <Link className="btn ghost" to={`/board/${slug}`}>
          <IconBoard /> Board
        </Link>
        <button type="button" className="btn primary" disabled={text === undefined} onClick={copyBrief}>
          <IconCopy /> Copy brief <Kbd keys="c" />
        </button>
      </Topbar>
      <div className="page">
        <div className="brief-layout">
          <BriefCard brief={brief} />
          <BriefAside budget={budget} onBudget={setBudget} brief={brief.data} stats={stats} />
        </div>
      </div>
    </>
  );
}
