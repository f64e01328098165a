import { useCallback, useEffect, useRef, useState } from 'react';
import type { ToastTone } from '../../../engine/app-state';
import { isApiError, type EngineClient } from '../../../engine/client';
import type { Task } from '../../../engine/types';
import { failureText } from '../../../shell/kit/failure';
import { boardColumns, columnIndex, conflictText, moveCall, needsWords, type MoveWords } from './boardLogic';
import type { MoveAsk } from './MoveDialog';

export interface TaskMoveOptions {
  api: EngineClient;
  slug: string;
  fetched: Task[] | null;
  toast: (text: string, tone?: ToastTone) => void;
  /** Called after a move the engine took. */
  onMoved: () => void;
  /** Called after a move the engine refused. */
  onFailed: () => void;
}

export interface TaskMoves {
  tasks: Task[] | null;
  moved: string | null;
  ask: MoveAsk | null;
  setAsk: (ask: MoveAsk | null) => void;
  moveTask: (task: Task, to: string, words?: MoveWords) => void;
}

function send(api: EngineClient, slug: string, task: Task, to: string, words: MoveWords): Promise<unknown> {
  const call = moveCall(task, to, words);
  if (call.kind === 'finish') return api.finishTask(slug, task.id, call.body);
  if (call.kind === 'start') return api.startTask(slug, task.id);
  return api.updateTask(slug, task.id, call.body);
}

/** The board's own copy of the task list, moved at once and put back when the engine refuses. */
export function useTaskMoves({ api, slug, fetched, toast, onMoved, onFailed }: TaskMoveOptions): TaskMoves {
  const [tasks, setTasks] = useState<Task[] | null>(null);
  const [moved, setMoved] = useState<string | null>(null);
  const [ask, setAsk] = useState<MoveAsk | null>(null);
  const current = useRef<Task[] | null>(null);
  current.current = tasks;
  // The moves the engine has not answered yet, by task id. A list fetched meanwhile may have
  // been read before the engine took the move; it must not put the card back.
  const inFlight = useRef(new Map<string, { status: string }>());

  // Every answer of the task fetch replaces the page's list, dropping optimistic changes the engine did not take.
  useEffect(() => {
    if (!fetched) return;
    const moving = inFlight.current;
    setTasks(moving.size === 0 ? fetched : fetched.map((t) => ({ ...t, status: moving.get(t.id)?.status ?? t.status })));
  }, [fetched]);

  const moveTask = useCallback(
    (task: Task, to: string, words: MoveWords = {}) => {
      if (task.status === to || columnIndex(task.status) === columnIndex(to)) return;
      if (needsWords(to, words)) {
        setAsk({ task, to: to as MoveAsk['to'] });
        return;
      }
      const before = current.current;
      const move = { status: to };
      inFlight.current.set(task.id, move);
      const settled = () => {
        if (inFlight.current.get(task.id) === move) inFlight.current.delete(task.id);
      };
      setTasks((list) => (list ?? []).map((t) => (t.id === task.id ? { ...t, status: to } : t)));
      setMoved(task.id);
      const label = boardColumns[columnIndex(to)]!.label;
      send(api, slug, task, to, words).then(
        (answer) => {
          settled();
          // The moved task's new version, so a next move before the refetch is not refused as stale.
          const version = (answer as { version?: unknown } | null)?.version;
          if (typeof version === 'string') {
            setTasks((list) => (list ?? []).map((t) => (t.id === task.id ? { ...t, version } : t)));
          }
          toast(`${task.title} → ${label}`, 'ok');
          onMoved();
        },
        (error: unknown) => {
          settled();
          setTasks(before);
          toast(isApiError(error) && error.code === 'conflict' ? conflictText(task.title) : failureText(error), 'bad');
          onFailed();
        },
      );
    },
    [api, slug, toast, onMoved, onFailed],
  );

  return { tasks, moved, ask, setAsk, moveTask };
}
