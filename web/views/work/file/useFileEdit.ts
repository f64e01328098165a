import { useCallback, useEffect, useRef, useState } from 'react';
import type { ToastTone } from '../../../engine/app-state';
import { isApiError, type EngineClient } from '../../../engine/client';
import type { ProjectFile } from '../../../engine/types';
import { askYesNo } from '../../../shell/kit/askYesNo';
import { stripDataWrapper } from '../../../shell/kit/content';
import { lineDiff, type DiffLine } from '../../../shell/kit/diff';
import { failureText } from '../../../shell/kit/failure';

export type FileMode =
  | { kind: 'read' }
  | { kind: 'edit' }
  | { kind: 'preview'; diff: DiffLine[] }
  | { kind: 'conflict'; theirs: string; theirVersion: string };

export interface FileEditOptions {
  api: EngineClient;
  slug: string;
  file: ProjectFile | null;
  /** The file's text without the engine's wrapper. */
  text: string;
  editable: boolean;
  toast: (text: string, tone?: ToastTone) => void;
  reload: () => void;
}

export const DISCARD_QUESTION = 'Discard your changes to this file?';
export const SAVED_TEXT = 'Saved. Every AI now reads the new version.';

/** The edit flow of one file: edit, review, save against the base version, and the conflict's two ways out. */
export function useFileEdit({ api, slug, file, text, editable, toast, reload }: FileEditOptions) {
  const [mode, setMode] = useState<FileMode>({ kind: 'read' });
  const [working, setWorking] = useState('');
  const [base, setBase] = useState('');
  const [saving, setSaving] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // While reading, the working text and base version follow every answer of the file fetch.
  const reading = mode.kind === 'read';
  useEffect(() => {
    if (!reading || !file) return;
    setWorking(text);
    setBase(file.version);
  }, [reading, file, text]);

  const dirty = !reading && working !== text;

  const startEdit = useCallback(() => {
    if (!editable || !file) return;
    setWorking(text);
    setBase(file.version);
    setMode({ kind: 'edit' });
  }, [editable, file, text]);

  const cancelEdit = useCallback(async () => {
    if (dirty) {
      const yes = await askYesNo(DISCARD_QUESTION, { yes: 'Discard', no: 'Keep editing', destructive: true });
      if (!yes || !mounted.current) return;
    }
    setMode({ kind: 'read' });
  }, [dirty]);

  const reviewChanges = useCallback(() => setMode({ kind: 'preview', diff: lineDiff(text, working) }), [text, working]);

  const saveFile = useCallback(
    async (override?: string) => {
      if (!file) return;
      setSaving(true);
      try {
        await api.writeFile(slug, { path: file.path, content: working, base_version: override ?? base });
        if (!mounted.current) return;
        toast(SAVED_TEXT, 'ok');
        setMode({ kind: 'read' });
        reload();
      } catch (error) {
        if (!mounted.current) return;
        const conflict = isApiError(error) ? error.conflict : null;
        if (conflict) {
          setMode({
            kind: 'conflict',
            theirs: stripDataWrapper(conflict.current_text ?? ''),
            theirVersion: conflict.current_version ?? '',
          });
        } else {
          toast(failureText(error), 'bad');
        }
      } finally {
        if (mounted.current) setSaving(false);
      }
    },
    [api, slug, file, working, base, toast, reload],
  );

  const keepTheirs = useCallback(() => {
    setMode({ kind: 'read' });
    reload();
  }, [reload]);

  return { mode, setMode, working, setWorking, base, saving, dirty, startEdit, cancelEdit, reviewChanges, saveFile, keepTheirs };
}
