// Markdown of a file turned into safe HTML, with the project's wiki links as app links.
import DOMPurify from 'dompurify';
import { marked } from 'marked';

const WIKI_LINK = /\[\[([^\]|#]+)(?:#[^\]|]*)?(?:\|([^\]]*))?\]\]/g;

function escapeAttribute(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/'/g, '&#39;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** The file page of an id, as the address the hash router reads. */
export function fileAddress(slug: string, id: string): string {
  return `#/file/${slug}/${encodeURIComponent(id)}`;
}

/** Replaces every [[target#anchor|label]] by an anchor to the target's file page; the anchor is dropped. */
export function replaceWikiLinks(text: string, slug: string, known: ReadonlySet<string> | null): string {
  return text.replace(WIKI_LINK, (_whole, target: string, label: string | undefined) => {
    const id = target.trim();
    const broken = !known?.has(id);
    const attributes = [
      `href="${escapeAttribute(fileAddress(slug, id))}"`,
      `class="wikilink${broken ? ' broken' : ''}"`,
      `data-wiki="${escapeAttribute(id)}"`,
      broken ? 'title="No file with this id"' : '',
    ].filter(Boolean);
    return `<a ${attributes.join(' ')}>${(label ?? id).replace(/</g, '&lt;')}</a>`;
  });
}

const OUTSIDE_SCHEME = /^(https?|mailto|tel):/i;

/** Whether an address leaves the app: only these open in the system's browser. */
export function isOutsideAddress(href: string): boolean {
  return OUTSIDE_SCHEME.test(href.trim());
}

let purifier: ReturnType<typeof DOMPurify> | null = null;

/** A sanitiser of its own, so its hook touches no other user of DOMPurify. */
function sanitizer(): ReturnType<typeof DOMPurify> {
  if (purifier) return purifier;
  purifier = DOMPurify(window);
  purifier.addHook('afterSanitizeAttributes', (node) => {
    if (node.tagName !== 'A') return;
    const href = node.getAttribute('href') ?? '';
    if (isOutsideAddress(href)) {
      // A click is taken over by the page; these guard a middle click or "open in new tab".
      node.setAttribute('target', '_blank');
      node.setAttribute('rel', 'noopener noreferrer');
    } else {
      node.removeAttribute('target');
    }
  });
  return purifier;
}

/** The file's markdown as clean HTML: no script, handler, style, frame, form or image survives. */
export function renderMarkdown(text: string, slug: string, known: ReadonlySet<string> | null): string {
  const html = marked.parse(replaceWikiLinks(text, slug, known), { async: false, gfm: true, breaks: false });
  return sanitizer().sanitize(html, {
    FORBID_TAGS: ['style', 'iframe', 'form', 'img'],
    FORBID_ATTR: ['style'],
  });
}
