import { useCallback, useMemo, useRef, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useApp } from '../../engine/app-state';
import { PLAN_FILE_ID } from '../../engine/types';
import { useAsync } from '../../engine/useAsync';
import { parsePlan, stripDataWrapper } from '../../shell/kit/content';
import { IconCluster, IconDocument } from '../../shell/kit/icons';
import { Kbd, useShortcut } from '../../shell/kit/shortcuts';
import { EmptyState, ErrorState } from '../../shell/kit/states';
import { Topbar } from '../../shell/kit/Topbar';
import { agentsByTask, columnIndex, steppedStatus } from './board/boardLogic';
import { Columns } from './board/Columns';
import { Decisions } from './board/Decisions';
import { MoveDialog } from './board/MoveDialog';
import { PhaseCards } from './board/PhaseCards';
import { TimelineAside } from './board/TimelineAside';
import { useTaskMoves } from './board/useTaskMoves';

export { FeedLine, feedText } from './board/feed';

const TIMELINE_LIMIT = 60;

/** The task board of one project: plan progress, the tasks by status, decisions and who did what. */
export function Board() {
  const slug = useParams().slug ?? '';
  const navigate = useNavigate();
  const { api, projects, writeTick, toast, refreshProjects } = useApp();
  const project = projects.find((p) => p.slug === slug);

  const taskFetch = useAsync(() => api.index(slug, { type: 'task' }), [api, slug, writeTick]);
  const decisionFetch = useAsync(() => api.index(slug, { type: 'decision', status: 'active' }), [api, slug, writeTick]);
  const planFetch = useAsync(() => api.read(slug, PLAN_FILE_ID, 'full'), [api, slug, writeTick]);
  const timelineFetch = useAsync(() => api.timeline(slug, TIMELINE_LIMIT), [api, slug, writeTick]);

  const phases = useMemo(
    () => (planFetch.data ? parsePlan(stripDataWrapper(planFetch.data.content)) : null),
    [planFetch.data],
  );
  const entries = timelineFetch.error ? null : (timelineFetch.data?.entries ?? null);
  const agents = useMemo(() => agentsByTask(entries ?? []), [entries]);

  const reloadTasks = taskFetch.reload;
  const reloadTimeline = timelineFetch.reload;
  const onMoved = useCallback(() => {
    reloadTasks();
    reloadTimeline();
    refreshProjects();
  }, [reloadTasks, reloadTimeline, refreshProjects]);
  const { tasks, moved, ask, setAsk, moveTask } = useTaskMoves({
    api,
    slug,
    fetched: taskFetch.data,
    toast,
    onMoved,
    onFailed: reloadTasks,
  });

  const focused = useRef<string | null>(null);
  const [keyMoved, setKeyMoved] = useState<string | null>(null);
  function moveFocusedCard(step: number) {
    const task = tasks?.find((t) => t.id === focused.current);
    if (!task) return;
    const to = steppedStatus(task.status, step);
    if (columnIndex(to) === columnIndex(task.status)) return;
    setKeyMoved(document.activeElement?.closest('.task-card') ? task.id : null);
    moveTask(task, to);
  }
  useShortcut('alt+right', 'Move the focused card right', 'Board', () => moveFocusedCard(1), { global: true });
  useShortcut('alt+left', 'Move the focused card left', 'Board', () => moveFocusedCard(-1), { global: true });
  useShortcut('n', 'Brief preview for this project', 'Board', () => navigate(`/brief/${slug}`));

  if (projects.length > 0 && !project) {
    return (
      <div className="page">
        <EmptyState title="No such project">It may have been renamed. Pick one in the sidebar.</EmptyState>
      </div>
    );
  }

  return (
    <>
      <Topbar title={project?.title || slug} crumb="Project board">
        <button type="button" className="btn ghost sm" onClick={() => navigate(`/cluster/${slug}`)}>
          <IconCluster size={15} /> Cluster
        </button>
        <button type="button" className="btn ghost sm" onClick={() => navigate(`/brief/${slug}`)}>
          <IconDocument size={15} /> Brief
        </button>
      </Topbar>
      <div className="page">
        <PhaseCards phases={planFetch.error ? [] : phases} loading={planFetch.loading} />
        <div className="board-wrap">
          <div>
            {taskFetch.error ? (
              <ErrorState error={taskFetch.error} onRetry={taskFetch.reload} />
            ) : (
              <Columns
                slug={slug}
                tasks={tasks}
                loading={taskFetch.loading}
                agents={agents}
                moved={moved}
                keyMoved={keyMoved}
                onFocus={(id) => (focused.current = id)}
                onDrop={moveTask}
              />
            )}
            <p className="help-line small muted">
              Drag a card, or focus it and press <Kbd keys="alt+left" /> <Kbd keys="alt+right" />. Every move goes
              through the engine with the card&apos;s version, so a stale board never overwrites another agent.
            </p>
            <Decisions
              slug={slug}
              decisions={decisionFetch.error ? [] : decisionFetch.data}
              loading={decisionFetch.loading && !decisionFetch.error}
            />
          </div>
          <TimelineAside entries={entries} loading={timelineFetch.loading && !timelineFetch.error} />
        </div>
      </div>
      {ask && (
        <MoveDialog
          ask={ask}
          onCancel={() => setAsk(null)}
          onDone={(words) => {
            setAsk(null);
            moveTask(ask.task, ask.to, words);
          }}
        />
      )}
    </>
  );
}
