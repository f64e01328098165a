import { useMemo, type MouseEvent } from 'react';
import { useNavigate } from 'react-router';
import { useApp } from '../../../engine/app-state';
import { judgeLink, type FileDirectory } from './links';
import { renderMarkdown } from './markdown';

export interface MarkdownBodyProps {
  text: string;
  project: string;
  /** The path of the file shown, which its relative links start from. */
  path: string;
  files: FileDirectory | null;
}

/** A file's markdown, sanitised; its links stay in the app, and links to other sites open apart from it. */
export function MarkdownBody({ text, project, path, files }: MarkdownBodyProps) {
  const navigate = useNavigate();
  const { adapter } = useApp();
  const source = useMemo(() => ({ slug: project, path, files }), [project, path, files]);
  const html = useMemo(() => renderMarkdown(text, source), [text, source]);

  function onClick(event: MouseEvent<HTMLDivElement>) {
    if (event.defaultPrevented || event.button !== 0) return;
    const anchor = event.target instanceof Element ? event.target.closest('a') : null;
    if (!anchor) return;
    const wiki = anchor.getAttribute('data-wiki');
    if (wiki !== null) {
      event.preventDefault();
      navigate(`/file/${project}/${encodeURIComponent(wiki)}`);
      return;
    }
    const href = anchor.getAttribute('href');
    const target = href === null ? null : judgeLink(href, source);
    if (target?.kind === 'page' && target.href.startsWith('#/')) return; // the router takes it
    // The app has one window: nothing but its own pages may replace it.
    event.preventDefault();
    if (target?.kind === 'outside') {
      if (adapter.openUrl) adapter.openUrl(target.href);
      else window.open(target.href, '_blank', 'noopener,noreferrer');
    } else if (target?.kind === 'page') {
      // A heading anchor would replace the route; scroll to it instead.
      document.getElementById(target.href.slice(1))?.scrollIntoView?.();
    }
  }

  // The HTML has been through the sanitiser above; nothing in it can run.
  return <div className="prose" onClick={onClick} dangerouslySetInnerHTML={{ __html: html }} />;
}
