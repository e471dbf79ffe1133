import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import subsystemBoundaries from './scripts/eslint-subsystem-boundaries.js';

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/', 'coverage/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks, vessra: { rules: { 'subsystem-boundaries': subsystemBoundaries } } },
    rules: {
      '@typescript-eslint/no-explicit-any': 'error',
      // A leading underscore marks a parameter a signature needs but the body does not use.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'vessra/subsystem-boundaries': 'error',
    },
  },
  {
    // The route table is the one place in core that names every view: it lazy-loads them so each
    // view stays its own chunk, and nothing else in core may reach into a subsystem.
    files: ['core/frame/routes.tsx'],
    rules: { 'vessra/subsystem-boundaries': 'off' },
  },
  {
    // Build and tool configuration runs on Node.
    files: ['*.{js,ts}', 'scripts/**/*.{js,mjs}'],
    languageOptions: { globals: globals.node },
  },
);
