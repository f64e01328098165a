import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Link, useLocation, useNavigate, useParams } from 'react-router';
import { useApp } from '../../engine/app-state';
import { PLAN_FILE_ID } from '../../engine/types';
import { useAsync } from '../../engine/useAsync';
import { parseFrontMatter, stripDataWrapper } from '../../shell/kit/content';
import { IconBoard, IconCluster, IconPencil } from '../../shell/kit/icons';
import { Kbd, useShortcut } from '../../shell/kit/shortcuts';
import { ErrorState, SkeletonRows } from '../../shell/kit/states';
import { Topbar } from '../../shell/kit/Topbar';
import { ConflictCard } from './file/ConflictCard';
import { EditorCard, ReviewCard } from './file/EditCards';
import { FileAside } from './file/FileAside';
import { linkedFiles, readOnlyReason, routeId } from './file/fileLogic';
import { fileDirectory } from './file/links';
import { FullTextCard, SummaryCard } from './file/ReadCards';
import { useFileEdit } from './file/useFileEdit';

/** The file page; a new slug or id starts it afresh, so no edit carries over to another file. */
export function FileView() {
  const slug = useParams().slug ?? '';
  // Taken from the address itself: the router's own parameter would decode a "%2F" in the id a second time.
  const id = routeId(useLocation().pathname);
  return <FilePage key={`${slug}\n${id}`} slug={slug} id={id} />;
}

function FilePage({ slug, id }: { slug: string; id: string }) {
  const navigate = useNavigate();
  const { api, writeTick, toast, presence, refreshProjects } = useApp();
  const fileFetch = useAsync(() => api.read(slug, id, 'full'), [api, slug, id, writeTick]);
  const knownFetch = useAsync(() => api.index(slug), [api, slug]);
  const relatedFetch = useAsync(() => api.related(slug, id), [api, slug, id]);

  const file = fileFetch.data;
  const text = useMemo(() => stripDataWrapper(file?.content), [file]);
  const frontMatter = useMemo(() => parseFrontMatter(text), [text]);
  const files = useMemo(
    () => (knownFetch.error || !knownFetch.data ? null : fileDirectory(knownFetch.data)),
    [knownFetch.data, knownFetch.error],
  );
  const linked = useMemo(() => (relatedFetch.error ? [] : linkedFiles(relatedFetch.data)), [relatedFetch.data, relatedFetch.error]);
  const here = [...presence.values()].filter((entry) => entry.project === slug && entry.file_id === id);
  const readOnly = file ? readOnlyReason(id, file.type) : null;
  const editable = file !== null && readOnly === null;
  const [fullShown, setFullShown] = useState(true);

  // After a write: the plan's check boxes are also the project's percentage in the sidebar and on the map.
  const reloadFetch = fileFetch.reload;
  const reloadFile = useCallback(() => {
    reloadFetch();
    if (id === PLAN_FILE_ID) refreshProjects();
  }, [reloadFetch, id, refreshProjects]);
  const edit = useFileEdit({ api, slug, file, text, editable, toast, reload: reloadFile });
  const { mode } = edit;
  const reading = mode.kind === 'read';

  // Back from the editor, the review or the conflict, whose controls are gone: the focus goes to
  // the Edit button instead of falling out of the page.
  const editButton = useRef<HTMLButtonElement>(null);
  const wasReading = useRef(true);
  useEffect(() => {
    const returned = reading && !wasReading.current;
    wasReading.current = reading;
    const lost = document.activeElement === null || document.activeElement === document.body;
    if (returned && lost) editButton.current?.focus();
  }, [reading]);

  useShortcut('e', 'Edit this file', 'File', edit.startEdit, { enabled: reading && editable });
  useShortcut('b', 'Show or hide the full text', 'File', () => setFullShown((shown) => !shown), { enabled: reading });

  if (fileFetch.error) {
    return (
      <>
        <Topbar title="File" crumb={slug} />
        <div className="page">
          <ErrorState error={fileFetch.error} onRetry={fileFetch.reload} />
        </div>
      </>
    );
  }
  if (!file) {
    return (
      <>
        <Topbar title="Loading…" crumb={slug} />
        <div className="page">
          <SkeletonRows rows={6} />
        </div>
      </>
    );
  }

  return (
    <>
      <Topbar
        title={file.title}
        crumb={
          <>
            <Link to={`/cluster/${slug}`}>{slug}</Link> · {file.type}
          </>
        }
      >
        <button type="button" className="btn ghost" onClick={() => navigate(`/cluster/${slug}`)}>
          <IconCluster /> Cluster
        </button>
        <button type="button" className="btn ghost" onClick={() => navigate(`/board/${slug}`)}>
          <IconBoard /> Board
        </button>
        {reading && editable && (
          <button ref={editButton} type="button" className="btn primary" onClick={edit.startEdit}>
            <IconPencil /> Edit <Kbd keys="e" />
          </button>
        )}
      </Topbar>
      <div className="page">
        <div className="reader">
          <div className="stack" style={{ gap: 'var(--sp-5)' }}>
            {mode.kind === 'read' && (
              <>
                <SummaryCard file={file} readOnly={readOnly} />
                <FullTextCard
                  file={file}
                  body={frontMatter.body}
                  slug={slug}
                  files={files}
                  shown={fullShown}
                  onToggle={() => setFullShown((shown) => !shown)}
                />
              </>
            )}
            {mode.kind === 'edit' && (
              <EditorCard
                path={file.path}
                baseVersion={edit.base}
                text={edit.working}
                dirty={edit.dirty}
                onChange={edit.setWorking}
                onReview={edit.reviewChanges}
                onCancel={() => void edit.cancelEdit()}
              />
            )}
            {mode.kind === 'preview' && (
              <ReviewCard
                diff={mode.diff}
                saving={edit.saving}
                onSave={() => void edit.saveFile()}
                onBack={() => edit.setMode({ kind: 'edit' })}
              />
            )}
            {mode.kind === 'conflict' && (
              <ConflictCard
                theirs={mode.theirs}
                mine={edit.working}
                saving={edit.saving}
                onChange={edit.setWorking}
                onSaveMine={() => void edit.saveFile(mode.theirVersion)}
                onKeepTheirs={edit.keepTheirs}
              />
            )}
          </div>
          <FileAside slug={slug} file={file} fields={frontMatter.fields} here={here} linked={linked} />
        </div>
      </div>
    </>
  );
}
