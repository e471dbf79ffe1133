// ESLint rule: the subsystems (the folders right under frontend/) build on core and never on each
// other, and core builds on no subsystem. The import path is resolved first, so '@/sales/x',
// '../../sales/x' and a lazy import('@/sales/x') are all the same import of sales/.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const SUBSYSTEMS = ['sales', 'bookkeeping', 'payroll', 'hr', 'work', 'admin', 'peripheral'];
const FRONTEND_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

/** The first folder under frontend/ that a file lies in, or null outside frontend/. */
function topFolder(file, root) {
  const relative = path.relative(root, file);
  if (relative.startsWith('..') || path.isAbsolute(relative)) return null;
  const [first, ...rest] = relative.split(path.sep);
  return rest.length > 0 ? first : null;
}

/** Where an import specifier points inside frontend/, or null for a package. */
function resolveSpecifier(specifier, importer, root) {
  if (specifier.startsWith('@/')) return path.join(root, specifier.slice(2));
  if (specifier.startsWith('./') || specifier.startsWith('../')) return path.resolve(path.dirname(importer), specifier);
  return null;
}

/** Why importing `target` from `source` is refused, or null when it is allowed. */
export function boundaryViolation(source, target) {
  if (!target || source === target) return null;
  const sourceIsFeature = SUBSYSTEMS.includes(source);
  const targetIsFeature = SUBSYSTEMS.includes(target);
  if (source === 'core' && targetIsFeature) return `core must not import the ${target} subsystem`;
  if (sourceIsFeature && targetIsFeature) return `the ${source} subsystem must not import ${target}; share it through core`;
  return null;
}

export default {
  meta: {
    type: 'problem',
    docs: { description: 'Subsystems import core only; core imports no subsystem.' },
    schema: [{ type: 'object', properties: { root: { type: 'string' } }, additionalProperties: false }],
    messages: { crossing: '{{reason}} ({{specifier}}).' },
  },
  create(context) {
    const root = context.options[0]?.root ?? FRONTEND_ROOT;
    const source = topFolder(context.filename, root);
    if (!source) return {};

    function check(node) {
      if (!node || node.type !== 'Literal' || typeof node.value !== 'string') return;
      const resolved = resolveSpecifier(node.value, context.filename, root);
      const reason = resolved && boundaryViolation(source, topFolder(resolved, root));
      if (reason) context.report({ node, messageId: 'crossing', data: { reason, specifier: node.value } });
    }

    return {
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source),
      TSImportType: (node) => check(node.argument?.literal ?? node.argument),
    };
  },
};
