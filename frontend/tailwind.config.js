/** @type {import('tailwindcss').Config} */
export default {
  darkMode: 'class',
  content: ['./assets/index.html', './{core,sales,bookkeeping,payroll,hr,work,admin,peripheral}/**/*.{ts,tsx}'],
  theme: {
    extend: {
      fontFamily: { sans: ['"Stack Sans Headline Variable"', 'system-ui', 'sans-serif'] },
      colors: Object.fromEntries(
        [
          'background',
          'foreground',
          'card',
          'card-foreground',
          'muted',
          'muted-foreground',
          'border',
          'primary',
          'primary-foreground',
          'destructive',
          'destructive-foreground',
          'success',
          'sidebar',
          'ring',
        ].map((name) => [name, `rgb(var(--${name}) / <alpha-value>)`]),
      ),
    },
  },
  plugins: [],
};
