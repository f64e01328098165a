import { memo, useEffect, useRef, type DragEvent } from 'react';
import { useNavigate } from 'react-router';
import type { Task } from '../../../engine/types';
import { firstSentence, relativeTime } from '../../../shell/kit/format';
import { agentIdentity } from '../../../shell/kit/identity';
import { fileHref } from './boardLogic';

export interface TaskCardProps {
  task: Task;
  slug: string;
  columnLabel: string;
  agents: readonly string[];
  dragging: boolean;
  moved: boolean;
  /** Takes the focus when mounted: the card a key moved into another column. */
  keepFocus: boolean;
  onDragStart: (id: string) => void;
  onDragEnd: () => void;
  onFocus: (id: string) => void;
}

const MAX_AVATARS = 4;

/** One card; drawn again only when its own props change, so a long column grows without redrawing the cards it has. */
export const TaskCard = memo(function TaskCard({ task, slug, columnLabel, agents, dragging, moved, keepFocus, ...on }: TaskCardProps) {
  const navigate = useNavigate();
  const self = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (keepFocus) self.current?.focus();
    // Only on mount: a card moved to another column is mounted anew there.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  function dragStart(event: DragEvent<HTMLButtonElement>) {
    event.dataTransfer.setData('text/plain', task.id);
    event.dataTransfer.effectAllowed = 'move';
    on.onDragStart(task.id);
  }
  const classes = ['task-card', dragging ? 'dragging' : '', moved ? 'moved' : ''].filter(Boolean).join(' ');
  return (
    <button
      ref={self}
      type="button"
      className={classes}
      draggable
      aria-keyshortcuts="Alt+ArrowLeft Alt+ArrowRight"
      aria-label={`${task.title}. ${columnLabel}. Alt plus arrow keys move it.`}
      onDragStart={dragStart}
      onDragEnd={on.onDragEnd}
      onFocus={() => on.onFocus(task.id)}
      onClick={() => navigate(fileHref(slug, task.id))}
    >
      <div className="title">{task.title}</div>
      <div className="sum">{firstSentence(task.summary ?? '')}</div>
      <div className="foot">
        <span className="avatars">
          {agents.slice(0, MAX_AVATARS).map((agent) => {
            const who = agentIdentity(agent);
            return (
              <span key={agent} className="av" title={who.label} style={{ background: who.color }}>
                {who.initials}
              </span>
            );
          })}
        </span>
        <span className="spacer" />
        <span>{relativeTime(task.updated)}</span>
      </div>
    </button>
  );
});
