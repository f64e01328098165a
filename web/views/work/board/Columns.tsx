import { useCallback, useMemo, useState, type DragEvent } from 'react';
import type { Task } from '../../../engine/types';
import { SkeletonRows } from '../../../shell/kit/states';
import { boardColumns, groupColumns, type BoardStatus } from './boardLogic';
import { TaskCard } from './TaskCard';
import { useGrowingCount } from './useGrowingCount';

export interface ColumnsProps {
  slug: string;
  tasks: Task[] | null;
  loading: boolean;
  agents: ReadonlyMap<string, string[]>;
  moved: string | null;
  /** The card that keeps the focus through its move. */
  keyMoved: string | null;
  onFocus: (id: string) => void;
  onDrop: (task: Task, to: BoardStatus) => void;
}

const NO_AGENTS: readonly string[] = [];

/** The four status columns; a drop moves the card being dragged on this page, never outside data. */
export function Columns({ slug, tasks, loading, agents, moved, keyMoved, onFocus, onDrop }: ColumnsProps) {
  const [dragging, setDragging] = useState<string | null>(null);
  const [dropColumn, setDropColumn] = useState<BoardStatus | null>(null);
  const groups = useMemo(() => groupColumns(tasks ?? []), [tasks]);
  const shown = useGrowingCount(Math.max(...boardColumns.map((column) => groups[column.status].length)));
  const endDrag = useCallback(() => setDragging(null), []);

  function drop(event: DragEvent, status: BoardStatus) {
    event.preventDefault();
    setDropColumn(null);
    const task = tasks?.find((t) => t.id === dragging);
    setDragging(null);
    if (task) onDrop(task, status);
  }

  return (
    <div className="columns">
      {boardColumns.map((column) => (
        <section
          key={column.status}
          className={dropColumn === column.status ? 'column drop' : 'column'}
          aria-label={`${column.label} tasks`}
          onDragOver={(event) => {
            event.preventDefault();
            setDropColumn(column.status);
          }}
          onDragLeave={() => setDropColumn((c) => (c === column.status ? null : c))}
          onDrop={(event) => drop(event, column.status)}
        >
          <div className="column-head">
            <span className="light" style={{ background: column.color, boxShadow: `0 0 8px ${column.color}` }} />
            <span>{column.label}</span>
            <span className="count num">{groups[column.status].length}</span>
          </div>
          {!tasks && loading && <SkeletonRows rows={3} />}
          {tasks && groups[column.status].length === 0 && <div className="column-empty">Drop a card here</div>}
          {groups[column.status].slice(0, shown).map((task) => (
            <TaskCard
              key={task.id}
              task={task}
              slug={slug}
              columnLabel={column.label}
              agents={agents.get(task.id) ?? NO_AGENTS}
              dragging={dragging === task.id}
              moved={moved === task.id}
              keepFocus={keyMoved === task.id}
              onDragStart={setDragging}
              onDragEnd={endDrag}
              onFocus={onFocus}
            />
          ))}
        </section>
      ))}
    </div>
  );
}
